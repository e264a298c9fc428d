#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// MD5, used only as the content hash of bundles (32 hex digits), not for security.
class Md5 {
 public:
  Md5();
  void update(const void* data, std::size_t size);
  void update(std::string_view text) { update(text.data(), text.size()); }
  // Ends the digest; the object must not be updated afterwards.
  std::array<std::uint8_t, 16> finish();
  std::string finishHex();

  static std::string hex(const void* data, std::size_t size);
  static std::string hex(std::string_view text) { return hex(text.data(), text.size()); }
  static std::string hex(std::span<const std::uint8_t> bytes) {
    return hex(bytes.data(), bytes.size());
  }
  // True for exactly 32 lower- or upper-case hex digits.
  static bool isHash(std::string_view text);

 private:
  void block(const std::uint8_t* p);
  std::uint32_t state_[4];
  std::uint64_t length_ = 0;
  std::uint8_t buffer_[64];
  std::size_t buffered_ = 0;
  bool finished_ = false;
};

}  // namespace qv
