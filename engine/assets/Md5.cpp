/*
 * Wraps an OpenSSL digest context that lives from construction until finish(). Data goes in
 * through any number of update() calls, and finish() or finishHex() then ends the digest once;
 * hex() does the whole sequence for a single buffer.
 */
#include "engine/assets/Md5.h"

#include <openssl/evp.h>

#include <cassert>
#include <new>

namespace qv {

void Md5::FreeContext::operator()(evp_md_ctx_st* context) const {
  EVP_MD_CTX_free(context);
}

Md5::Md5() : context_(EVP_MD_CTX_new()) {
  // Either fails only when memory runs out.
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::update(const void* data, std::size_t size) {
  assert(context_ && "update after finish");
  // Empty input leaves the digest unchanged, so a null pointer with size 0 never reaches OpenSSL.
  if (size > 0) EVP_DigestUpdate(context_.get(), data, size);
}

std::array<std::uint8_t, 16> Md5::finish() {
  assert(context_ && "finish twice");
  std::array<std::uint8_t, 16> out{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), out.data(), &length);
  assert(length == out.size());
  // An empty context marks the digest as ended, which is what the asserts test.
  context_.reset();
  return out;
}

std::string Md5::finishHex() {
  static const char* kDigits = "0123456789abcdef";
  auto digest = finish();
  std::string out;
  out.reserve(32);
  for (auto b : digest) {
    // The high half of the byte comes first, so 0xA7 becomes "a7".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string Md5::hex(const void* data, std::size_t size) {
  Md5 md5;
  md5.update(data, size);
  return md5.finishHex();
}

bool Md5::isHash(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

}  // namespace qv
