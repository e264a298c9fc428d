#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/Result.h"

namespace qv::proto {

// The value types an Object can hold. The numeric values are the binary type tags (see Codec.h),
// so they never change.
enum class ValueType : std::uint8_t {
  Int = 1,   // signed 32-bit
  Long = 2,  // signed 64-bit
  Bool = 3,
  Float = 4,        // 32-bit IEEE 754
  Double = 5,       // 64-bit IEEE 754
  String = 6,       // UTF-8 text
  IntArray = 7,     // ordered list of Int
  ObjectArray = 8,  // ordered list of Object
  Object = 9,       // nested Object
};

const char* valueTypeName(ValueType type);

class Object;

// How Object::fromJson treats values that have no typed form.
struct JsonReadOptions {
  int maxDepth = 32;  // objects nested deeper are an error in either mode (the top one is 1)
  // false: any such value refuses the whole text. true, for records written by other tools that
  // may hold null or mixed arrays: the value is left out (its key, or its place in the top-level
  // array of arrayFromJson) and reported in `dropped`; of a repeated key the later value is kept
  // and the repetition reported. Syntax errors, nesting and the top level's kind still refuse.
  bool dropUntyped = false;
};

// A value left out by a dropping read: where it was ("lcm[2].gift", "[3]") and why.
struct JsonDrop {
  std::string path;
  std::string reason;
  std::string text() const;  // "path: reason"
};
// Every drop, "; "-separated, for one log line.
std::string describeDrops(const std::vector<JsonDrop>& dropped);

namespace detail {
struct ObjectAccess;

// Deep-copying box so a nested Object can live inside the value variant.
class ObjectBox {
 public:
  ObjectBox();
  explicit ObjectBox(Object object);
  ObjectBox(const ObjectBox& other);
  ObjectBox(ObjectBox&&) noexcept = default;
  ObjectBox& operator=(const ObjectBox& other);
  ObjectBox& operator=(ObjectBox&&) noexcept = default;
  ~ObjectBox();
  // A moved-from box reads as an empty object.
  const Object& get() const;
  Object& get();
  friend bool operator==(const ObjectBox& a, const ObjectBox& b);

 private:
  std::unique_ptr<Object> ptr_;
};
}  // namespace detail

// A map from text keys to typed values, kept in insertion order so that encoding is deterministic.
// Putting an existing key replaces its value (and type) in place, keeping its position.
//
// Reads come in two forms: getX(key, fallback) returns the fallback when the key is missing or
// holds another type; tryGetX(key) returns an Error whose code tells Missing from WrongType.
// Lossless widening is accepted: getLong reads an Int, getDouble reads a Float. getFloat also
// reads a Double (rounded to float), because JSON text brings every fractional number back as
// Double (see toJson).
class Object {
 public:
  using Value = std::variant<std::int32_t, std::int64_t, bool, float, double, std::string,
                             std::vector<std::int32_t>, std::vector<Object>, detail::ObjectBox>;

  Object() = default;

  Object& putInt(std::string key, std::int32_t value);
  Object& putLong(std::string key, std::int64_t value);
  Object& putBool(std::string key, bool value);
  Object& putFloat(std::string key, float value);
  Object& putDouble(std::string key, double value);
  Object& putString(std::string key, std::string value);
  Object& putIntArray(std::string key, std::vector<std::int32_t> value);
  Object& putObjectArray(std::string key, std::vector<Object> value);
  Object& putObject(std::string key, Object value);

  bool has(std::string_view key) const;
  // The type stored under key; an Error with code Missing when absent.
  Result<ValueType> typeOf(std::string_view key) const;
  bool remove(std::string_view key);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Keys in insertion order.
  std::vector<std::string> keys() const;

  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  std::int64_t getLong(std::string_view key, std::int64_t fallback = 0) const;
  bool getBool(std::string_view key, bool fallback = false) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  double getDouble(std::string_view key, double fallback = 0.0) const;
  std::string getString(std::string_view key, std::string fallback = {}) const;
  // The array or object stored under key, or an empty one when missing or of another type.
  const std::vector<std::int32_t>& getIntArray(std::string_view key) const;
  const std::vector<Object>& getObjectArray(std::string_view key) const;
  const Object& getObject(std::string_view key) const;

  Result<std::int32_t> tryGetInt(std::string_view key) const;
  Result<std::int64_t> tryGetLong(std::string_view key) const;
  Result<bool> tryGetBool(std::string_view key) const;
  Result<float> tryGetFloat(std::string_view key) const;
  Result<double> tryGetDouble(std::string_view key) const;
  Result<std::string> tryGetString(std::string_view key) const;
  Result<std::vector<std::int32_t>> tryGetIntArray(std::string_view key) const;
  Result<std::vector<Object>> tryGetObjectArray(std::string_view key) const;
  Result<Object> tryGetObject(std::string_view key) const;

  // Raw access for codecs: the value under key, or nullptr.
  const Value* find(std::string_view key) const;

  struct Entry {
    std::string key;
    Value value;
  };
  const std::vector<Entry>& entries() const { return entries_; }

  // Same keys in the same order with equal types and values. Float and double compare with ==
  // (so NaN never equals itself; the decoder rejects non-finite numbers anyway).
  friend bool operator==(const Object& a, const Object& b);

  // JSON text. Int and Long become JSON integers; Float and Double always carry a fraction or
  // exponent ("1.0", never "1") so they come back as numbers with a fraction; a Float is written
  // with the shortest text that reads back as the same float. Non-finite numbers become null.
  // Invalid UTF-8 in strings is replaced by U+FFFD.
  std::string toJson() const;
  // A JSON object. Integers become Int when they fit in 32 bits, else Long; numbers with a
  // fraction or exponent become Double; arrays of integers (and []) become IntArray; arrays of
  // objects become ObjectArray. null, mixed or nested arrays, integers beyond 64 bits and nesting
  // deeper than maxDepth are errors.
  static Result<Object> fromJson(std::string_view text, int maxDepth = 32);
  // The same reading with explicit options; what a dropping read leaves out is appended to
  // `dropped`, for the caller to log.
  static Result<Object> fromJson(std::string_view text, const JsonReadOptions& options,
                                 std::vector<JsonDrop>& dropped);
  // A JSON array of objects, the form in which configuration records travel as text.
  static std::string arrayToJson(const std::vector<Object>& array);
  static Result<std::vector<Object>> arrayFromJson(std::string_view text, int maxDepth = 32);
  static Result<std::vector<Object>> arrayFromJson(std::string_view text,
                                                   const JsonReadOptions& options,
                                                   std::vector<JsonDrop>& dropped);

 private:
  Object& put(std::string key, Value value);
  Value* findMutable(std::string_view key);

  // Decoders check key uniqueness themselves (in linear time) and append through this.
  friend struct detail::ObjectAccess;
  void appendNew(std::string key, Value value);

  std::vector<Entry> entries_;
};

}  // namespace qv::proto
