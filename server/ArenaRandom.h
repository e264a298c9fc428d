#pragma once

#include <cstdint>

namespace qv::server {

// The arena's random stream: SplitMix64, a 64-bit counter mixed by two multiply-xorshift rounds.
// The sequence is fixed by its seed alone, on every platform and standard library (a test pins
// its first values), so that a match's colours are a function of the match seed.
//   state += 0x9E3779B97F4A7C15
//   z = state; z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9; z = (z ^ z >> 27) * 0x94D049BB133111EB
//   word = z ^ z >> 31
// below(n) = (word >> 32) * n >> 32: the high 32 bits scaled to [0, n), with no division.
class ArenaRandom {
 public:
  explicit ArenaRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t nextWord();
  // A whole number in [0, n); n must be at least 1.
  std::uint32_t below(std::uint32_t n);

 private:
  std::uint64_t state_;
};

}  // namespace qv::server
