/*
 * Generates repeatable pseudo-random numbers and keeps a process-wide table of named streams. The
 * range methods draw from nextU64, whose four-word state is filled by splitmix64 from one seed; a
 * stream's seed is the global seed XORed with the hash of its name. seedAll applies that same
 * formula to existing streams, so a stream restarts identically whether it was created before or
 * after the call.
 */
#include "engine/core/Random.h"

#include <map>
#include <memory>
#include <random>

namespace qv {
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

uint64_t hashName(std::string_view name) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

struct Streams {
  uint64_t globalSeed = 20261222;
  bool seeded = false;
  std::map<std::string, std::unique_ptr<Random>, std::less<>> byName;
};

Streams& streams() {
  static Streams s;
  return s;
}

}  // namespace

Random::Random(uint64_t seedValue) {
  seed(seedValue);
}

void Random::seed(uint64_t seedValue) {
  uint64_t x = seedValue;
  // Four successive mixes give four different words, so even seed 0 cannot leave the state all
  // zero, where the generator would be stuck.
  for (auto& v : s_)
    v = splitmix64(x);
}

uint64_t Random::nextU64() {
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

namespace {
// Uniform whole number in [0, span) for span >= 1, by rejection so every value is equally likely.
uint64_t below(Random& r, uint64_t span) {
  // A multiple of span; values from there up are redrawn. With a maximum of 255 and span 10 the
  // limit would be 250, leaving 25 full sets of remainders.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t v;
  do {
    v = r.nextU64();
  } while (v >= limit);
  return v % span;
}
}  // namespace

int Random::rangeExclusive(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened before subtracting, because INT_MAX minus a negative min overflows int.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(below(*this, span)));
}

int Random::rangeInclusive(int min, int maxInclusive) {
  if (maxInclusive <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxInclusive) - min) + 1;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(below(*this, span)));
}

float Random::value01() {
  // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still below 1.
  return static_cast<float>(nextU64() >> 40) / static_cast<float>(1 << 24);
}

float Random::rangeFloat(float min, float max) {
  if (max <= min) return min;
  // 24 bits of mantissa, with both ends reachable.
  const float t = static_cast<float>(nextU64() >> 40) / static_cast<float>((1 << 24) - 1);
  return min + (max - min) * t;
}

Random& Random::stream(std::string_view name) {
  auto& s = streams();
  auto it = s.byName.find(name);
  if (it == s.byName.end()) {
    it =
        s.byName.emplace(std::string(name), std::make_unique<Random>(s.globalSeed ^ hashName(name)))
            .first;
  }
  return *it->second;
}

uint64_t Random::entropySeed() {
  if (streams().seeded) return stream("entropy").nextU64();
  std::random_device device;
  const uint64_t high = uint64_t(device()) << 32;
  return high | uint64_t(device());
}

void Random::seedAll(uint64_t seedValue) {
  auto& s = streams();
  s.globalSeed = seedValue;
  s.seeded = true;
  // Reseeds in place, so references handed out by stream() stay valid.
  for (auto& [name, r] : s.byName)
    r->seed(seedValue ^ hashName(name));
}

}  // namespace qv
