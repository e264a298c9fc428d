/*
 * Steps a 64-bit state and mixes it into words, from which bounded numbers are drawn.
 */
#include "server/ArenaRandom.h"

#include <cassert>

namespace qv::server {

std::uint64_t ArenaRandom::nextWord() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t ArenaRandom::below(std::uint32_t n) {
  assert(n > 0);
  // For n = 6, a high half of 0x80000000 gives 3.
  return static_cast<std::uint32_t>(((nextWord() >> 32) * n) >> 32);
}

}  // namespace qv::server
