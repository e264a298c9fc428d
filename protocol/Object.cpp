/*
 * Stores typed values under text keys in one vector of entries, in insertion order, and reads them
 * back by type. Each put method builds one variant alternative by its position and hands it to
 * put(), which overwrites an existing key or appends a new one. Reads scan the vector through
 * find() and then test which alternative is held. The tryGet methods turn a miss into a Missing or
 * WrongType error, while the get methods turn it into a fallback or a shared empty value. Nested
 * objects sit in an ObjectBox, so copying an Object copies its whole tree.
 */
#include "protocol/Object.h"

#include <cmath>
#include <limits>

namespace qv::proto {

const char* errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Missing:
      return "missing";
    case ErrorCode::WrongType:
      return "wrong type";
    case ErrorCode::Truncated:
      return "truncated";
    case ErrorCode::TooLarge:
      return "too large";
    case ErrorCode::TooDeep:
      return "too deep";
    case ErrorCode::BadTag:
      return "bad tag";
    case ErrorCode::BadValue:
      return "bad value";
    case ErrorCode::TrailingData:
      return "trailing data";
    case ErrorCode::BadJson:
      return "bad json";
    case ErrorCode::BadMessage:
      return "bad message";
  }
  // Reached only for a number outside the enumerators, since each case above returns.
  return "unknown";
}

const char* valueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Int:
      return "int";
    case ValueType::Long:
      return "long";
    case ValueType::Bool:
      return "bool";
    case ValueType::Float:
      return "float";
    case ValueType::Double:
      return "double";
    case ValueType::String:
      return "utf-string";
    case ValueType::IntArray:
      return "int array";
    case ValueType::ObjectArray:
      return "object array";
    case ValueType::Object:
      return "object";
  }
  // A variant left without a value by a throwing assignment also ends here: its index is the
  // largest size_t, and adding 1 wraps to 0, which is no ValueType.
  return "unknown";
}

namespace detail {
ObjectBox::ObjectBox() : ptr_(std::make_unique<Object>()) {}
ObjectBox::ObjectBox(Object object) : ptr_(std::make_unique<Object>(std::move(object))) {}
// Goes through get() rather than the pointer, so copying a moved-from box gives a new empty
// object.
ObjectBox::ObjectBox(const ObjectBox& other) : ptr_(std::make_unique<Object>(other.get())) {}
ObjectBox& ObjectBox::operator=(const ObjectBox& other) {
  // The copy is complete before the old object is released. This keeps the old content if copying
  // throws, and still works when the other box lives inside the object being replaced.
  if (this != &other) ptr_ = std::make_unique<Object>(other.get());
  return *this;
}
// Defined here, where Object is a complete type; unique_ptr cannot delete the incomplete Object
// that the header has at that point.
ObjectBox::~ObjectBox() = default;
// A const box cannot allocate, so a moved-from one hands out a shared empty object instead.
const Object& ObjectBox::get() const {
  static const Object kEmpty;
  return ptr_ ? *ptr_ : kEmpty;
}
// Callers may write through this reference, so an empty box gets an object of its own here and the
// shared empty one is never exposed to change.
Object& ObjectBox::get() {
  if (!ptr_) ptr_ = std::make_unique<Object>();
  return *ptr_;
}
}  // namespace detail

namespace {

ValueType typeOfValue(const Object::Value& value) {
  // Variant alternatives are in ValueType order.
  return static_cast<ValueType>(value.index() + 1);
}

// Builds texts such as: key "hp" holds utf-string, not int.
template <typename T>
Result<T> wrongType(std::string_view key, const Object::Value& value, ValueType wanted) {
  return Result<T>::failure(ErrorCode::WrongType, "key \"" + std::string(key) + "\" holds " +
                                                      valueTypeName(typeOfValue(value)) + ", not " +
                                                      valueTypeName(wanted));
}

template <typename T>
Result<T> missing(std::string_view key) {
  return Result<T>::failure(ErrorCode::Missing, "key \"" + std::string(key) + "\" is missing");
}

}  // namespace

// Keeps keys unique. On a repeat only the value is assigned, which may change its type, and the
// entry keeps its place; the key passed in is moved only when a new entry is appended.
Object& Object::put(std::string key, Value value) {
  if (Value* existing = findMutable(key)) {
    *existing = std::move(value);
  } else {
    entries_.push_back(Entry{std::move(key), std::move(value)});
  }
  return *this;
}

// Skips the search that put() makes, so the caller must know the key is new. A second entry with
// the same key would be hidden from find() yet still counted by size() and written out by the
// encoders.
void Object::appendNew(std::string key, Value value) {
  entries_.push_back(Entry{std::move(key), std::move(value)});
}

// The index, here and in the put methods below, is the ValueType number minus 1. Naming the
// alternative by position rules out an implicit conversion picking another one, such as int for a
// bool.
Object& Object::putInt(std::string key, std::int32_t value) {
  return put(std::move(key), Value(std::in_place_index<0>, value));
}
Object& Object::putLong(std::string key, std::int64_t value) {
  return put(std::move(key), Value(std::in_place_index<1>, value));
}
Object& Object::putBool(std::string key, bool value) {
  return put(std::move(key), Value(std::in_place_index<2>, value));
}
Object& Object::putFloat(std::string key, float value) {
  return put(std::move(key), Value(std::in_place_index<3>, value));
}
Object& Object::putDouble(std::string key, double value) {
  return put(std::move(key), Value(std::in_place_index<4>, value));
}
Object& Object::putString(std::string key, std::string value) {
  return put(std::move(key), Value(std::in_place_index<5>, std::move(value)));
}
Object& Object::putIntArray(std::string key, std::vector<std::int32_t> value) {
  return put(std::move(key), Value(std::in_place_index<6>, std::move(value)));
}
Object& Object::putObjectArray(std::string key, std::vector<Object> value) {
  return put(std::move(key), Value(std::in_place_index<7>, std::move(value)));
}
// The box is needed because the variant is declared inside Object, where Object itself is still
// incomplete; the vector alternative has no such limit.
Object& Object::putObject(std::string key, Object value) {
  return put(std::move(key), Value(std::in_place_index<8>, detail::ObjectBox(std::move(value))));
}

// A linear scan, so filling an object with n keys through put() takes on the order of n squared
// comparisons. The pointer is good only until the entries change: an append may reallocate the
// vector and a removal shifts later entries.
const Object::Value* Object::find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

Object::Value* Object::findMutable(std::string_view key) {
  for (Entry& entry : entries_) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

bool Object::has(std::string_view key) const {
  return find(key) != nullptr;
}

Result<ValueType> Object::typeOf(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<ValueType>(key);
  return typeOfValue(*value);
}

// Later entries move up, so the remaining order is kept. Returning right after the erase matters
// because the iterator is then invalid, and unique keys mean there is no second match to look for.
bool Object::remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

void Object::clear() {
  entries_.clear();
}

std::vector<std::string> Object::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& entry : entries_)
    out.push_back(entry.key);
  return out;
}

// Accepts only an exact Int. A Long is refused even when its value, say 5, would fit in 32 bits.
Result<std::int32_t> Object::tryGetInt(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<std::int32_t>(key);
  if (const auto* v = std::get_if<std::int32_t>(value)) return *v;
  return wrongType<std::int32_t>(key, *value, ValueType::Int);
}

Result<std::int64_t> Object::tryGetLong(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<std::int64_t>(key);
  if (const auto* v = std::get_if<std::int64_t>(value)) return *v;
  // Needed after a JSON round trip too: a Long holding 5 is written as 5 and comes back as an Int.
  if (const auto* v = std::get_if<std::int32_t>(value)) return static_cast<std::int64_t>(*v);
  return wrongType<std::int64_t>(key, *value, ValueType::Long);
}

Result<bool> Object::tryGetBool(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<bool>(key);
  if (const auto* v = std::get_if<bool>(value)) return *v;
  return wrongType<bool>(key, *value, ValueType::Bool);
}

Result<float> Object::tryGetFloat(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<float>(key);
  if (const auto* v = std::get_if<float>(value)) return *v;
  if (const auto* v = std::get_if<double>(value)) {
    // A double beyond float range would become infinity; that is not the number that was sent.
    if (std::isfinite(*v) && std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
      return wrongType<float>(key, *value, ValueType::Float);
    // 0.1 is rounded to the nearest float, while 1e39 was refused above because the float maximum
    // is about 3.4e38. Infinity and NaN skip that check and stay what they are.
    return static_cast<float>(*v);
  }
  return wrongType<float>(key, *value, ValueType::Float);
}

// Integers are not widened: JSON text {"x":5} stores an Int, so reading x here gives WrongType,
// while 5.0 gives a Double and succeeds.
Result<double> Object::tryGetDouble(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<double>(key);
  if (const auto* v = std::get_if<double>(value)) return *v;
  if (const auto* v = std::get_if<float>(value)) return static_cast<double>(*v);
  return wrongType<double>(key, *value, ValueType::Double);
}

Result<std::string> Object::tryGetString(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<std::string>(key);
  if (const auto* v = std::get_if<std::string>(value)) return *v;
  return wrongType<std::string>(key, *value, ValueType::String);
}

Result<std::vector<std::int32_t>> Object::tryGetIntArray(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<std::vector<std::int32_t>>(key);
  if (const auto* v = std::get_if<std::vector<std::int32_t>>(value)) return *v;
  return wrongType<std::vector<std::int32_t>>(key, *value, ValueType::IntArray);
}

Result<std::vector<Object>> Object::tryGetObjectArray(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<std::vector<Object>>(key);
  if (const auto* v = std::get_if<std::vector<Object>>(value)) return *v;
  return wrongType<std::vector<Object>>(key, *value, ValueType::ObjectArray);
}

// Returns a deep copy of the nested object; getObject() gives a reference without copying.
Result<Object> Object::tryGetObject(std::string_view key) const {
  const Value* value = find(key);
  if (!value) return missing<Object>(key);
  if (const auto* v = std::get_if<detail::ObjectBox>(value)) return v->get();
  return wrongType<Object>(key, *value, ValueType::Object);
}

// A missing key and a wrong type both end in the fallback; use tryGetInt() where the difference
// matters.
std::int32_t Object::getInt(std::string_view key, std::int32_t fallback) const {
  return tryGetInt(key).valueOr(fallback);
}
std::int64_t Object::getLong(std::string_view key, std::int64_t fallback) const {
  return tryGetLong(key).valueOr(fallback);
}
bool Object::getBool(std::string_view key, bool fallback) const {
  return tryGetBool(key).valueOr(fallback);
}
float Object::getFloat(std::string_view key, float fallback) const {
  return tryGetFloat(key).valueOr(fallback);
}
double Object::getDouble(std::string_view key, double fallback) const {
  return tryGetDouble(key).valueOr(fallback);
}
// Looks the value up directly instead of through tryGetString(), so a miss builds no error text.
std::string Object::getString(std::string_view key, std::string fallback) const {
  const Value* value = find(key);
  if (value) {
    if (const auto* v = std::get_if<std::string>(value)) return *v;
  }
  return fallback;
}

// The reference points into this object or to a shared empty vector. Do not keep it past a change
// to this object or past its lifetime.
const std::vector<std::int32_t>& Object::getIntArray(std::string_view key) const {
  static const std::vector<std::int32_t> kEmpty;
  const Value* value = find(key);
  if (value) {
    if (const auto* v = std::get_if<std::vector<std::int32_t>>(value)) return *v;
  }
  return kEmpty;
}

// An empty JSON array is stored as an IntArray, so it fails the type test here but still reads as
// empty through the shared vector.
const std::vector<Object>& Object::getObjectArray(std::string_view key) const {
  static const std::vector<Object> kEmpty;
  const Value* value = find(key);
  if (value) {
    if (const auto* v = std::get_if<std::vector<Object>>(value)) return *v;
  }
  return kEmpty;
}

// Because a miss gives an empty object, reads can be chained: getObject("a").getInt("b", 7)
// returns 7 when either key is absent.
const Object& Object::getObject(std::string_view key) const {
  static const Object kEmpty;
  const Value* value = find(key);
  if (value) {
    if (const auto* v = std::get_if<detail::ObjectBox>(value)) return v->get();
  }
  return kEmpty;
}

// Position counts, so {a, b} differs from {b, a}. The variant comparison checks the alternative
// first, so Int 1 differs from Long 1.
bool operator==(const Object& a, const Object& b) {
  if (a.entries_.size() != b.entries_.size()) return false;
  for (std::size_t i = 0; i < a.entries_.size(); ++i) {
    if (a.entries_[i].key != b.entries_[i].key) return false;
    if (!(a.entries_[i].value == b.entries_[i].value)) return false;
  }
  return true;
}

namespace detail {
// Compares contents, not pointers, and so recurses through nested objects. A moved-from box equals
// one holding an empty object.
bool operator==(const ObjectBox& a, const ObjectBox& b) {
  return a.get() == b.get();
}
}  // namespace detail

}  // namespace qv::proto
