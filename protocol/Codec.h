#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/FrameDecoder.h"
#include "protocol/Limits.h"
#include "protocol/Object.h"
#include "protocol/Result.h"

namespace qv::proto {

// Binary form of an Object (all integers big-endian):
//   object  := u32 count, count * entry
//   entry   := u16 keyLength, key bytes (UTF-8), u8 tag, value
//   value   := Int i32 | Long i64 | Bool u8 (0 or 1) | Float u32 bits | Double u64 bits
//            | String u32 length + UTF-8 bytes | IntArray u32 count + count * i32
//            | ObjectArray u32 count + count * object | Object object
// Tags are the ValueType numbers. Keys are unique within an object. Every length and count is
// checked against its limit and against the bytes left before anything is allocated.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Encodes an object. Fails (TooLarge/TooDeep/BadValue) when it would break the limits, so that
// what we send is always something the peer's decoder accepts.
Result<Bytes> encodeObject(const Object& object, const Limits& limits = {});
// Decodes exactly one object that must fill the whole input (TrailingData otherwise).
Result<Object> decodeObject(ByteView bytes, const Limits& limits = {});

// Frame: u32 big-endian payload length, then the payload. The length counts the payload only.
constexpr std::size_t kFrameHeaderBytes = 4;
// A frame holding payload; TooLarge when the payload is above limits.maxFrameBytes.
Result<Bytes> frame(ByteView payload, const Limits& limits = {});
// encodeObject + frame in one step.
Result<Bytes> encodeFrame(const Object& object, const Limits& limits = {});

}  // namespace qv::proto
