#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::server {

// SHA-256 of a byte string. The server keeps only this hash of a device's user name, so a stolen
// database does not hand out the credentials that log devices in.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void update(std::string_view bytes);
  Digest finish();

  static Digest digest(std::string_view bytes);
  // Lower-case hexadecimal text of the digest (64 characters).
  static std::string hex(std::string_view bytes);

 private:
  void block(const std::uint8_t* data);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace qv::server
