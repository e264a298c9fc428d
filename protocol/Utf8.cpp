/*
 * Accepts a byte string when it is well-formed UTF-8, decoding one code point at a time; empty
 * text passes.
 */
#include "protocol/Utf8.h"

#include <cstdint>

namespace qv::proto {

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
      minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
      minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
      minimum = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before p[i] could read past it.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      const unsigned char next = p[i];
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the minimum 0x80, so this overlong form fails.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

}  // namespace qv::proto
