#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace qv {

// MD5 by OpenSSL's libcrypto, used only as the content hash of bundles (32 hex digits), not for
// security.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(Md5&&) noexcept;
  Md5& operator=(Md5&&) noexcept;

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
  struct FreeContext {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, FreeContext> context_;
};

}  // namespace qv
