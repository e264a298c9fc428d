/*
 * Turns an Object tree into a compact big-endian byte form and back, holding both directions to
 * the same Limits. An object is a 32-bit entry count, then for each entry a 16-bit key length, the
 * key, a type tag and the value; nested objects recurse through the same method. Writer appends to
 * a buffer and Reader moves a cursor through the input, each keeping one running value count for
 * the whole tree. The first error ends the work and is passed up unchanged. Framing adds a length
 * header, which decodeObject does not expect in its input.
 */
#include "protocol/Codec.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "protocol/ObjectAccess.h"
#include "protocol/Utf8.h"

namespace qv::proto {

namespace {

// Deeper limits than this would let a configuration overflow the stack of the recursive codec.
constexpr int kHardDepthCeiling = 512;
// Smallest encoded entry: u16 key length (empty key) + tag + a bool byte.
constexpr std::size_t kMinEntryBytes = 4;
// Smallest encoded object: its u32 count.
constexpr std::size_t kMinObjectBytes = 4;

template <typename T>
Result<T> fail(ErrorCode code, std::string message) {
  return Result<T>::failure(code, std::move(message));
}

std::string quoted(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 2);
  out += '"';
  out.append(key);
  out += '"';
  return out;
}

// ---------------------------------------------------------------------------------------------
// Encoding

class Writer {
 public:
  // Keeps a reference, so the limits must outlive the writer.
  explicit Writer(const Limits& limits) : limits_(limits) {}

  // The root is depth 1, so a maxDepth of 1 allows only objects with no objects inside. After an
  // error the buffer holds a partial encoding, which the caller must drop.
  std::optional<Error> object(const Object& object, int depth) {
    if (depth > limits_.maxDepth) {
      return Error{ErrorCode::TooDeep,
                   "objects nested deeper than " + std::to_string(limits_.maxDepth)};
    }
    if (auto err = countValues(object.size())) return err;
    u32(static_cast<std::uint32_t>(object.size()));
    for (const Object::Entry& entry : object.entries()) {
      if (entry.key.size() > limits_.maxKeyBytes) {
        return Error{ErrorCode::TooLarge,
                     "key longer than " + std::to_string(limits_.maxKeyBytes) + " bytes"};
      }
      if (!isValidUtf8(entry.key)) return Error{ErrorCode::BadValue, "key is not UTF-8"};
      // The cast loses nothing as long as maxKeyBytes is at most 0xFFFF, which encodeObject
      // asserts.
      u16(static_cast<std::uint16_t>(entry.key.size()));
      raw(entry.key.data(), entry.key.size());
      // The tag is the variant index plus one, so reordering the alternatives of Object::Value
      // would change the wire format. Reader relies on the same numbering.
      out_.push_back(static_cast<std::uint8_t>(entry.value.index() + 1));
      if (auto err = value(entry.key, entry.value, depth)) return err;
      // Tested after each entry, nested ones included, so an oversized tree is given up early
      // instead of being encoded whole.
      if (out_.size() > limits_.maxFrameBytes) {
        return Error{ErrorCode::TooLarge,
                     "object larger than " + std::to_string(limits_.maxFrameBytes) + " bytes"};
      }
    }
    return std::nullopt;
  }

  // Empties the writer; meant as the last call, after object() has succeeded.
  Bytes take() { return std::move(out_); }

 private:
  // Writes the value without its tag, which the caller has already written. The key serves only
  // for error messages.
  std::optional<Error> value(const std::string& key, const Object::Value& v, int depth) {
    switch (static_cast<ValueType>(v.index() + 1)) {
      case ValueType::Int:
        // The cast keeps the two's complement bits: -1 travels as FF FF FF FF.
        u32(static_cast<std::uint32_t>(std::get<std::int32_t>(v)));
        break;
      case ValueType::Long:
        u64(static_cast<std::uint64_t>(std::get<std::int64_t>(v)));
        break;
      case ValueType::Bool:
        out_.push_back(std::get<bool>(v) ? 1 : 0);
        break;
      case ValueType::Float: {
        const float f = std::get<float>(v);
        // NaN and infinities are refused here as they are in Reader, so whatever is written can be
        // read back.
        if (!std::isfinite(f)) return Error{ErrorCode::BadValue, quoted(key) + " is not finite"};
        // The float's bits are sent unchanged, so no precision is lost: 1.0f travels as 3F 80 00
        // 00.
        u32(std::bit_cast<std::uint32_t>(f));
        break;
      }
      case ValueType::Double: {
        const double d = std::get<double>(v);
        if (!std::isfinite(d)) return Error{ErrorCode::BadValue, quoted(key) + " is not finite"};
        u64(std::bit_cast<std::uint64_t>(d));
        break;
      }
      case ValueType::String: {
        const std::string& s = std::get<std::string>(v);
        if (s.size() > limits_.maxStringBytes) {
          return Error{ErrorCode::TooLarge, quoted(key) + " longer than " +
                                                std::to_string(limits_.maxStringBytes) + " bytes"};
        }
        if (!isValidUtf8(s)) return Error{ErrorCode::BadValue, quoted(key) + " is not UTF-8"};
        // The length counts bytes, not characters, and no terminating zero is sent.
        u32(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
        break;
      }
      case ValueType::IntArray: {
        const auto& a = std::get<std::vector<std::int32_t>>(v);
        if (auto err = arrayCount(key, a.size())) return err;
        u32(static_cast<std::uint32_t>(a.size()));
        for (std::int32_t i : a)
          u32(static_cast<std::uint32_t>(i));
        break;
      }
      case ValueType::ObjectArray: {
        const auto& a = std::get<std::vector<Object>>(v);
        if (auto err = arrayCount(key, a.size())) return err;
        // Each element counts as a value besides its own entries; otherwise an array of empty
        // objects would add nothing to the total.
        if (auto err = countValues(a.size())) return err;
        u32(static_cast<std::uint32_t>(a.size()));
        for (const Object& o : a) {
          if (auto err = object(o, depth + 1)) return err;
        }
        break;
      }
      case ValueType::Object:
        return object(std::get<detail::ObjectBox>(v).get(), depth + 1);
    }
    return std::nullopt;
  }

  std::optional<Error> arrayCount(const std::string& key, std::size_t count) {
    if (count > limits_.maxArrayCount) {
      return Error{ErrorCode::TooLarge, quoted(key) + " has more than " +
                                            std::to_string(limits_.maxArrayCount) + " elements"};
    }
    return std::nullopt;
  }

  // Adds to a total for the whole tree, not for one object. A root with 2 entries, one of them an
  // array of 3 objects with 4 entries each, comes to 2 + 3 + 12 = 17. The elements of int arrays
  // are not counted; arrayCount bounds those.
  std::optional<Error> countValues(std::size_t count) {
    values_ += count;
    if (values_ > limits_.maxValues) {
      return Error{ErrorCode::TooLarge,
                   "more than " + std::to_string(limits_.maxValues) + " values"};
    }
    return std::nullopt;
  }

  // High byte first: 0x1234 is written as 12 34. The wider forms below follow the same order.
  void u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void u64(std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8)
      out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void raw(const char* data, std::size_t size) {
    out_.insert(out_.end(), reinterpret_cast<const std::uint8_t*>(data),
                reinterpret_cast<const std::uint8_t*>(data) + size);
  }

  const Limits& limits_;
  // Everything encoded so far, nested objects included, since the recursion shares this one
  // buffer.
  Bytes out_;
  std::size_t values_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Decoding

class Reader {
 public:
  // Holds a view and a reference, so both the input and the limits must outlive the reader.
  Reader(ByteView bytes, const Limits& limits) : bytes_(bytes), limits_(limits) {}

  // Mirrors Writer::object, but trusts no count or length until it is checked against the limits
  // or the bytes left.
  Result<Object> object(int depth) {
    if (depth > limits_.maxDepth) {
      return fail<Object>(ErrorCode::TooDeep,
                          "objects nested deeper than " + std::to_string(limits_.maxDepth));
    }
    std::uint32_t count = 0;
    if (!u32(count)) return truncated<Object>("object entry count");
    // An entry takes at least 4 bytes, so 10 bytes left can hold at most 10 / 4 = 2 entries and a
    // claim of 3 is refused before the loop. Dividing the bytes left, rather than multiplying the
    // count, cannot overflow.
    if (count > left() / kMinEntryBytes) {
      return fail<Object>(ErrorCode::Truncated, "object claims " + std::to_string(count) +
                                                    " entries but only " + std::to_string(left()) +
                                                    " bytes are left");
    }
    if (auto err = countValues(count)) return *err;

    Object result;
    // Small objects are checked against the keys already read; large ones through a set of views
    // into the input, which outlives this call.
    constexpr std::uint32_t kLinearKeyCheck = 16;
    std::unordered_set<std::string_view> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint16_t keyLength = 0;
      if (!u16(keyLength)) return truncated<Object>("key length");
      if (keyLength > limits_.maxKeyBytes) {
        return fail<Object>(ErrorCode::TooLarge, "key of " + std::to_string(keyLength) +
                                                     " bytes (limit " +
                                                     std::to_string(limits_.maxKeyBytes) + ")");
      }
      // Must come before the view is formed, or the key could reach past the end of the input.
      if (keyLength > left()) return truncated<Object>("key");
      std::string_view key(reinterpret_cast<const char*>(bytes_.data() + pos_), keyLength);
      pos_ += keyLength;
      if (!isValidUtf8(key)) return fail<Object>(ErrorCode::BadValue, "key is not UTF-8");
      bool duplicate = false;
      // The choice depends on the claimed count, so it is the same for the whole object. Up to 16
      // entries the scan compares at most 15 earlier keys; above that, insert returns false in
      // second for a key already present.
      if (count > kLinearKeyCheck) {
        duplicate = !seen.insert(key).second;
      } else {
        for (const Object::Entry& e : result.entries())
          duplicate = duplicate || e.key == key;
      }
      // An error rather than "last one wins", so a decoded object holds each key once.
      if (duplicate) return fail<Object>(ErrorCode::BadValue, "duplicate key " + quoted(key));

      std::uint8_t tag = 0;
      if (!u8(tag)) return truncated<Object>("type tag of " + quoted(key));
      auto parsed = value(key, tag, depth);
      if (!parsed) return parsed.error();
      // The key is copied into a string here, so the object does not depend on the input buffer.
      detail::ObjectAccess::append(result, std::string(key), std::move(parsed).value());
    }
    return result;
  }

  // Each read checks the remaining bytes before moving pos_, so pos_ never passes the size and the
  // subtraction cannot wrap.
  std::size_t left() const { return bytes_.size() - pos_; }

 private:
  // Each case builds the alternative whose index is the tag minus one, the inverse of what Writer
  // does.
  Result<Object::Value> value(std::string_view key, std::uint8_t tag, int depth) {
    using V = Object::Value;
    switch (tag) {
      case static_cast<std::uint8_t>(ValueType::Int): {
        std::uint32_t v = 0;
        if (!u32(v)) return truncated<V>(quoted(key));
        // Naming the index picks the alternative outright, instead of leaving it to conversion
        // rules among int, bool and the floating types.
        return V(std::in_place_index<0>, static_cast<std::int32_t>(v));
      }
      case static_cast<std::uint8_t>(ValueType::Long): {
        std::uint64_t v = 0;
        if (!u64(v)) return truncated<V>(quoted(key));
        return V(std::in_place_index<1>, static_cast<std::int64_t>(v));
      }
      case static_cast<std::uint8_t>(ValueType::Bool): {
        std::uint8_t v = 0;
        if (!u8(v)) return truncated<V>(quoted(key));
        // Only 0 and 1 are accepted, so each bool has exactly one encoding.
        if (v > 1) {
          return fail<V>(ErrorCode::BadValue,
                         quoted(key) + " bool byte is " + std::to_string(v) + ", not 0 or 1");
        }
        return V(std::in_place_index<2>, v == 1);
      }
      case static_cast<std::uint8_t>(ValueType::Float): {
        std::uint32_t v = 0;
        if (!u32(v)) return truncated<V>(quoted(key));
        const float f = std::bit_cast<float>(v);
        if (!std::isfinite(f)) return fail<V>(ErrorCode::BadValue, quoted(key) + " is not finite");
        return V(std::in_place_index<3>, f);
      }
      case static_cast<std::uint8_t>(ValueType::Double): {
        std::uint64_t v = 0;
        if (!u64(v)) return truncated<V>(quoted(key));
        const double d = std::bit_cast<double>(v);
        if (!std::isfinite(d)) return fail<V>(ErrorCode::BadValue, quoted(key) + " is not finite");
        return V(std::in_place_index<4>, d);
      }
      case static_cast<std::uint8_t>(ValueType::String): {
        std::uint32_t length = 0;
        if (!u32(length)) return truncated<V>("length of " + quoted(key));
        // The limit is tested before the bytes left, so an overlong claim is reported as TooLarge
        // even when the input is also cut short.
        if (length > limits_.maxStringBytes) {
          return fail<V>(ErrorCode::TooLarge, quoted(key) + " string of " + std::to_string(length) +
                                                  " bytes (limit " +
                                                  std::to_string(limits_.maxStringBytes) + ")");
        }
        if (length > left()) {
          return fail<V>(ErrorCode::Truncated, quoted(key) + " string of " +
                                                   std::to_string(length) + " bytes but only " +
                                                   std::to_string(left()) + " are left");
        }
        std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        if (!isValidUtf8(text)) return fail<V>(ErrorCode::BadValue, quoted(key) + " is not UTF-8");
        return V(std::in_place_index<5>, std::string(text));
      }
      case static_cast<std::uint8_t>(ValueType::IntArray): {
        std::uint32_t count = 0;
        if (!u32(count)) return truncated<V>("count of " + quoted(key));
        // Checked before the reserve below, so a false count cannot cause a large allocation. Four
        // bytes is the size of one encoded int.
        if (auto err = arrayCount(key, count, 4)) return *err;
        std::vector<std::int32_t> items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          std::uint32_t v = 0;
          u32(v);  // cannot run short: the count was checked against the bytes left
          items.push_back(static_cast<std::int32_t>(v));
        }
        return V(std::in_place_index<6>, std::move(items));
      }
      case static_cast<std::uint8_t>(ValueType::ObjectArray): {
        std::uint32_t count = 0;
        if (!u32(count)) return truncated<V>("count of " + quoted(key));
        // This is only a lower bound, as an object may be longer than its count field; object()
        // checks each element again as it reads it.
        if (auto err = arrayCount(key, count, kMinObjectBytes)) return *err;
        if (auto err = countValues(count)) return *err;
        std::vector<Object> items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          // One failed element fails the whole array; the elements already read are discarded.
          auto item = object(depth + 1);
          if (!item) return item.error();
          items.push_back(std::move(item).value());
        }
        return V(std::in_place_index<7>, std::move(items));
      }
      case static_cast<std::uint8_t>(ValueType::Object): {
        auto item = object(depth + 1);
        if (!item) return item.error();
        return V(std::in_place_index<8>, detail::ObjectBox(std::move(item).value()));
      }
      // Reached for tag 0 and for tags above 9. The format carries no general value length, so an
      // unknown value cannot be skipped and decoding has to stop.
      default:
        return fail<V>(ErrorCode::BadTag,
                       "unknown type tag " + std::to_string(tag) + " for " + quoted(key));
    }
  }

  // minElementBytes must not be zero, since it divides. With 4-byte elements and 20 bytes left, a
  // count of 5 passes and 6 is refused as truncated.
  std::optional<Error> arrayCount(std::string_view key, std::uint32_t count,
                                  std::size_t minElementBytes) {
    if (count > limits_.maxArrayCount) {
      return Error{ErrorCode::TooLarge, quoted(key) + " array of " + std::to_string(count) +
                                            " elements (limit " +
                                            std::to_string(limits_.maxArrayCount) + ")"};
    }
    if (count > left() / minElementBytes) {
      return Error{ErrorCode::Truncated, quoted(key) + " array of " + std::to_string(count) +
                                             " elements but only " + std::to_string(left()) +
                                             " bytes are left"};
    }
    return std::nullopt;
  }

  // Counts the same things as Writer's version, so a tree that encodes within some limits also
  // passes this check under them.
  std::optional<Error> countValues(std::size_t count) {
    values_ += count;
    if (values_ > limits_.maxValues) {
      return Error{ErrorCode::TooLarge,
                   "more than " + std::to_string(limits_.maxValues) + " values"};
    }
    return std::nullopt;
  }

  template <typename T>
  Result<T> truncated(const std::string& what) {
    return fail<T>(ErrorCode::Truncated, "input ends inside " + what);
  }

  // The fixed-size reads share one contract: when too few bytes are left they return false and
  // change neither v nor the cursor.
  bool u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool u16(std::uint16_t& v) {
    if (left() < 2) return false;
    // Both bytes are widened to int before the shift, so the high one is not lost: 12 34 gives
    // 0x1234.
    v = static_cast<std::uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (left() < 4) return false;
    // Cleared first because the loop shifts the old contents up with each byte it adds.
    v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return true;
  }
  bool u64(std::uint64_t& v) {
    if (left() < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i)
      v = (v << 8) | bytes_[pos_ + i];
    pos_ += 8;
    return true;
  }

  ByteView bytes_;
  const Limits& limits_;
  // Index of the next unread byte, shared by all nesting levels: a nested object leaves it just
  // after itself, where its parent goes on.
  std::size_t pos_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

// The asserts check the configuration, not the data, and are absent from builds that define
// NDEBUG. On failure the caller gets the error and no bytes.
Result<Bytes> encodeObject(const Object& object, const Limits& limits) {
  assert(limits.maxDepth <= kHardDepthCeiling && "depth limit too high for the recursive codec");
  assert(limits.maxKeyBytes <= 0xFFFF && "key lengths travel in 16 bits");
  Writer writer(limits);
  if (auto err = writer.object(object, 1)) return *err;
  return writer.take();
}

// Accepts exactly one object that fills the whole input. The size is tested before any parsing
// starts.
Result<Object> decodeObject(ByteView bytes, const Limits& limits) {
  assert(limits.maxDepth <= kHardDepthCeiling && "depth limit too high for the recursive codec");
  if (bytes.size() > limits.maxFrameBytes) {
    return fail<Object>(ErrorCode::TooLarge, "object of " + std::to_string(bytes.size()) +
                                                 " bytes (limit " +
                                                 std::to_string(limits.maxFrameBytes) + ")");
  }
  Reader reader(bytes, limits);
  auto result = reader.object(1);
  if (!result) return result;
  // Leftover bytes mean the input is not just this object, so the result is dropped even though it
  // decoded well.
  if (reader.left() != 0) {
    return fail<Object>(ErrorCode::TrailingData,
                        std::to_string(reader.left()) + " bytes after the object");
  }
  return result;
}

// The header holds the payload's size without the header itself: a payload of 300 bytes is
// preceded by 00 00 01 2C. The payload is copied as it is, without checking that it decodes.
Result<Bytes> frame(ByteView payload, const Limits& limits) {
  if (payload.size() > limits.maxFrameBytes) {
    return fail<Bytes>(ErrorCode::TooLarge, "frame payload of " + std::to_string(payload.size()) +
                                                " bytes (limit " +
                                                std::to_string(limits.maxFrameBytes) + ")");
  }
  Bytes out;
  out.reserve(kFrameHeaderBytes + payload.size());
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(size >> shift));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// frame tests the size once more, which also covers an empty root object: it has no entries, so
// Writer's per-entry size check never runs for it.
Result<Bytes> encodeFrame(const Object& object, const Limits& limits) {
  auto payload = encodeObject(object, limits);
  if (!payload) return payload;
  return frame(*payload, limits);
}

}  // namespace qv::proto
