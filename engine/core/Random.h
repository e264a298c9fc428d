#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A seeded pseudo-random stream (xoshiro256**). The engine keeps named streams so that what the
// board draws never depends on what purely visual code draws; tests seed them.
class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed);

  void seed(uint64_t seed);
  uint64_t nextU64();

  // Whole number in [min, maxExclusive). Returns min when the range is empty.
  int rangeExclusive(int min, int maxExclusive);
  // Whole number in [min, maxInclusive]. Returns min when the range is empty.
  int rangeInclusive(int min, int maxInclusive);
  // Real number in [min, max], both ends included (as the engine's float range is).
  float rangeFloat(float min, float max);
  // Real number in [0, 1).
  float value01();

  // Named streams, created on first use, each seeded from the global seed and its name.
  static Random& stream(std::string_view name);
  // Re-seeds every stream (existing and future) from one seed.
  static void seedAll(uint64_t seed);
  // 64 bits for seeds that must differ from run to run (a battle without a server-issued
  // seed): the operating system's entropy source. Once seedAll has been called (tests, tools)
  // they come from the seeded stream "entropy" instead, so a seeded run stays repeatable.
  static uint64_t entropySeed();

  // The well-known streams.
  static Random& board() { return stream("board"); }    // new tile colours, reshuffles, skills
  static Random& visual() { return stream("visual"); }  // effects, shakes, particles
  static Random& game() { return stream("game"); }      // everything else the game draws

 private:
  uint64_t s_[4];
};

}  // namespace qv
