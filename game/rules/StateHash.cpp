/*
 * Feeds values byte by byte into a running 64-bit hash and converts hashes to and from hex text.
 * The wider add methods go through addU8, so the order of calls decides the value.
 */
#include "game/rules/StateHash.h"

namespace qv::rules {

void StateHash::addU8(uint8_t v) {
  h_ ^= v;
  h_ *= 1099511628211ULL;
}

void StateHash::addU32(uint32_t v) {
  for (int i = 0; i < 4; ++i)
    addU8(uint8_t(v >> (8 * i)));
}

void StateHash::addU64(uint64_t v) {
  for (int i = 0; i < 8; ++i)
    addU8(uint8_t(v >> (8 * i)));
}

void StateHash::addText(std::string_view text) {
  // The length keeps "ab", "c" apart from "a", "bc".
  addU32(uint32_t(text.size()));
  for (unsigned char c : text)
    addU8(c);
}

std::string StateHash::hex(uint64_t v) {
  static const char* kDigits = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[size_t(i)] = kDigits[v & 0xf];
    v >>= 4;
  }
  return out;
}

// *out is written after all 16 digits have passed, so a refused text leaves it unchanged.
bool StateHash::parseHex(std::string_view text, uint64_t* out) {
  if (text.size() != 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = (v << 4) | uint64_t(d);
  }
  *out = v;
  return true;
}

}  // namespace qv::rules
