/*
 * Expands a 64-bit seed into four state words with splitmix64 and steps them to give raw 64-bit
 * draws. The range methods map those draws to whole numbers through below(). Results depend on the
 * order and number of draws since the last seed, so an added or dropped draw shifts the later
 * ones.
 */
#include "game/rules/Rng.h"

#include <limits>

namespace qv::rules {
namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Rng::Rng(uint64_t seedValue) {
  seed(seedValue);
}

void Rng::seed(uint64_t seedValue) {
  uint64_t x = seedValue;
  for (uint64_t& v : s_)
    v = splitmix64(x);
}

uint64_t Rng::nextU64() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

// span must not be 0, as the remainder would be undefined; both range methods return early instead
// of passing 0.
uint64_t Rng::below(uint64_t span) {
  // Values at or above the largest multiple of span are drawn again, so that every remainder
  // is equally likely.
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const uint64_t limit = max - (max % span);
  uint64_t v;
  do {
    v = nextU64();
  } while (v >= limit);
  return v % span;
}

int32_t Rng::rangeExclusive(int32_t min, int32_t maxExclusive) {
  // An empty range returns without a draw, so the stream does not move.
  if (maxExclusive <= min) return min;
  // Widened first: from -2147483648 to 2147483647 the difference does not fit in 32 bits.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(below(span)));
}

int32_t Rng::rangeInclusive(int32_t min, int32_t maxInclusive) {
  if (maxInclusive <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - min) + 1;
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(below(span)));
}

uint64_t Rng::fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

uint64_t Rng::boardSalt() {
  return fnv1a("board");
}

}  // namespace qv::rules
