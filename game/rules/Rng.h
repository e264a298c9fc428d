#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::rules {

// The battle's random stream: xoshiro256** seeded through splitmix64, with whole numbers in a
// range taken by rejection and remainder (never a std:: distribution, whose output differs
// between standard libraries). It is the same generator and reduction as the engine's Random,
// so a battle on seed S draws what the engine's "board" stream draws after seedAll(S): a
// battle's stream is seeded with S ^ boardSalt().
class Rng {
 public:
  explicit Rng(uint64_t seed = 0);

  void seed(uint64_t seed);
  uint64_t nextU64();
  // Whole number in [min, maxExclusive); min when the range is empty.
  int32_t rangeExclusive(int32_t min, int32_t maxExclusive);
  // Whole number in [min, maxInclusive]; min when the range is empty.
  int32_t rangeInclusive(int32_t min, int32_t maxInclusive);

  // FNV-1a 64 of "board": the salt of the battle stream.
  static uint64_t boardSalt();
  static uint64_t fnv1a(std::string_view text);

  const std::array<uint64_t, 4>& state() const { return s_; }

 private:
  uint64_t below(uint64_t span);
  std::array<uint64_t, 4> s_{};
};

}  // namespace qv::rules
