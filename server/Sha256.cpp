/*
 * Wraps an OpenSSL digest context as a hasher for one use: construct it, call update any number of
 * times, then finish once. The object owns the context, and a null context marks one that was
 * finished or moved from.
 */
#include "server/Sha256.h"

#include <openssl/evp.h>

#include <cassert>
#include <new>

namespace qv::server {

void Sha256::FreeContext::operator()(evp_md_ctx_st* context) const {
  EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  // Either fails only when memory runs out.
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

// Defaulted here so that the header can do with a forward declaration of the context type.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
  assert(context_ && "update after finish");
  EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

Sha256::Digest Sha256::finish() {
  assert(context_ && "finish twice");
  Digest out{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), out.data(), &length);
  assert(length == out.size());
  // Dropping the context lets the asserts catch a later update or finish.
  context_.reset();
  return out;
}

Sha256::Digest Sha256::digest(std::string_view bytes) {
  Sha256 h;
  h.update(bytes);
  return h.finish();
}

std::string Sha256::hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest(bytes)) {
    // High half first: byte 0x2f gives "2f".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace qv::server
