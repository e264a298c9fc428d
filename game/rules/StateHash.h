#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::rules {

// FNV-1a 64 over a canonical byte stream: whole numbers as little-endian bytes of their fixed
// width, texts as their 32-bit length followed by their bytes. The same values in the same
// order give the same hash on every platform.
class StateHash {
 public:
  void addU8(uint8_t v);
  void addU32(uint32_t v);
  void addI32(int32_t v) { addU32(uint32_t(v)); }
  void addU64(uint64_t v);
  void addText(std::string_view text);
  uint64_t value() const { return h_; }

  // 16 lower-case hex digits, and back (false on anything else).
  static std::string hex(uint64_t v);
  static bool parseHex(std::string_view text, uint64_t* out);

 private:
  uint64_t h_ = 1469598103934665603ULL;
};

}  // namespace qv::rules
