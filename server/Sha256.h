#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace qv::server {

// SHA-256 of a byte string, computed by OpenSSL's libcrypto. The server keeps only this hash of
// a device's user name, so a stolen database does not hand out the credentials that log devices
// in.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(std::string_view bytes);
  // Ends the digest; the object must not be updated afterwards.
  Digest finish();

  static Digest digest(std::string_view bytes);
  // Lower-case hexadecimal text of the digest (64 characters).
  static std::string hex(std::string_view bytes);

 private:
  struct FreeContext {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, FreeContext> context_;
};

}  // namespace qv::server
