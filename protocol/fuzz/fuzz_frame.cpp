// Coverage-guided fuzzer for everything that reads bytes from a peer: the frame decoder, the
// object decoder, the message envelope and the JSON reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "protocol/Codec.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace {

using namespace qv::proto;

void check(bool condition) {
  if (!condition) std::abort();
}

void exerciseObject(const Object& object, std::span<const std::uint8_t> payload) {
  // The encoding is canonical: whatever decodes re-encodes to the very same bytes.
  auto again = encodeObject(object);
  check(again.ok());
  check(std::equal(again->begin(), again->end(), payload.begin(), payload.end()));

  // Anything that decodes can be written as JSON and read back, and the text is stable.
  const std::string text = object.toJson();
  auto parsed = Object::fromJson(text);
  check(parsed.ok());
  check(parsed->toJson() == text);

  auto message = messageFromObject(object);
  if (message) {
    auto frameBytes = encodeMessage(*message);
    check(frameBytes.ok());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: how to chop the rest into reads, so split and merged reads are both explored.
  const std::size_t chunk = static_cast<std::size_t>(data[0] % 17) + 1;
  std::span<const std::uint8_t> stream(data + 1, size - 1);

  Limits limits;
  limits.maxFrameBytes = 64 * 1024;  // keeps each run fast; the checks do not depend on it
  FrameDecoder decoder(limits);
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
    const auto piece = stream.subspan(pos, std::min(chunk, stream.size() - pos));
    if (!decoder.feed(piece)) break;
    while (auto payload = decoder.next()) {
      check(payload->size() <= limits.maxFrameBytes);
      auto object = decodeObject(*payload, limits);
      if (object) exerciseObject(*object, *payload);
    }
  }
  if (decoder.failed()) check(!decoder.next().has_value());

  // The whole input as one object, and as JSON text.
  auto whole = decodeObject(stream, limits);
  if (whole) exerciseObject(*whole, stream);
  const std::string_view text(reinterpret_cast<const char*>(stream.data()), stream.size());
  auto json = Object::fromJson(text);
  if (json) {
    // What the JSON reader builds, the codec carries unchanged.
    auto bytes = encodeObject(*json);
    check(bytes.ok() || bytes.error().code == ErrorCode::TooLarge);
    if (bytes) {
      auto back = decodeObject(*bytes);
      check(back.ok() && *back == *json);
    }
  }
  (void)Object::arrayFromJson(text);
  return 0;
}
