// Fuzz target for the object codec and the JSON reading in both its modes. The first byte picks
// what the rest is read as; the checks are the properties the client and the server rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/Codec.h"
#include "protocol/Object.h"

namespace {

using namespace qv::proto;

void check(bool condition) {
  if (!condition) std::abort();
}

// What decodes re-encodes to the same bytes, and survives JSON text unchanged in value.
void binary(std::span<const std::uint8_t> bytes) {
  Limits limits;
  limits.maxDepth = 8;  // keeps each run fast; the checks do not depend on it
  auto object = decodeObject(bytes, limits);
  if (!object) return;
  auto again = encodeObject(*object);
  check(again.ok());
  check(std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()));
  auto text = Object::fromJson(object->toJson());
  check(text.ok());
  check(text->toJson() == object->toJson());
}

// The strict and the dropping reading agree: the dropping one succeeds wherever the strict one
// does, with the same object and no drop; where the strict one refuses, the dropping one refuses
// too or reports at least one drop. What it keeps is fully typed: it reads back strictly and
// carries over the wire unchanged.
void json(std::string_view text, bool array) {
  const JsonReadOptions dropping{.maxDepth = 16, .dropUntyped = true};
  std::vector<JsonDrop> dropped;
  if (array) {
    auto strict = Object::arrayFromJson(text, 16);
    auto lenient = Object::arrayFromJson(text, dropping, dropped);
    if (strict) {
      check(lenient.ok() && *lenient == *strict && dropped.empty());
    } else {
      check(!lenient || !dropped.empty());
    }
    if (lenient) {
      for (const JsonDrop& d : dropped)
        check(!d.path.empty() && d.path[0] == '[' && !d.reason.empty());
      auto back = Object::arrayFromJson(Object::arrayToJson(*lenient), 16);
      check(back.ok() && *back == *lenient);
    }
    return;
  }
  auto strict = Object::fromJson(text, 16);
  auto lenient = Object::fromJson(text, dropping, dropped);
  if (strict) {
    check(lenient.ok() && *lenient == *strict && dropped.empty());
  } else {
    check(!lenient || !dropped.empty());
  }
  if (!lenient) return;
  for (const JsonDrop& d : dropped)
    check(!d.reason.empty());
  auto back = Object::fromJson(lenient->toJson(), 16);
  check(back.ok() && *back == *lenient);
  auto bytes = encodeObject(*lenient);
  check(bytes.ok() || bytes.error().code == ErrorCode::TooLarge);
  if (bytes) {
    auto decoded = decodeObject(*bytes);
    check(decoded.ok() && *decoded == *lenient);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  switch (data[0] % 3) {
    case 0:
      binary(rest);
      break;
    case 1:
      json(text, false);
      break;
    default:
      json(text, true);
      break;
  }
  return 0;
}
