// JSON text to and from Object (see the mapping in Object.h and README.md).
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "protocol/Object.h"
#include "protocol/ObjectAccess.h"

namespace qv::proto {

namespace {

void writeString(std::string& out, const std::string& text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename F>
void writeFloating(std::string& out, F value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  // Shortest text that reads back as the same value of type F.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void writeObject(std::string& out, const Object& object);

void writeValue(std::string& out, const Object::Value& value) {
  switch (static_cast<ValueType>(value.index() + 1)) {
    case ValueType::Int:
      out += std::to_string(std::get<std::int32_t>(value));
      break;
    case ValueType::Long:
      out += std::to_string(std::get<std::int64_t>(value));
      break;
    case ValueType::Bool:
      out += std::get<bool>(value) ? "true" : "false";
      break;
    case ValueType::Float:
      writeFloating(out, std::get<float>(value));
      break;
    case ValueType::Double:
      writeFloating(out, std::get<double>(value));
      break;
    case ValueType::String:
      writeString(out, std::get<std::string>(value));
      break;
    case ValueType::IntArray: {
      out += '[';
      bool first = true;
      for (std::int32_t i : std::get<std::vector<std::int32_t>>(value)) {
        if (!first) out += ',';
        first = false;
        out += std::to_string(i);
      }
      out += ']';
      break;
    }
    case ValueType::ObjectArray: {
      out += '[';
      bool first = true;
      for (const Object& o : std::get<std::vector<Object>>(value)) {
        if (!first) out += ',';
        first = false;
        writeObject(out, o);
      }
      out += ']';
      break;
    }
    case ValueType::Object:
      writeObject(out, std::get<detail::ObjectBox>(value).get());
      break;
  }
}

void writeObject(std::string& out, const Object& object) {
  out += '{';
  bool first = true;
  for (const Object::Entry& entry : object.entries()) {
    if (!first) out += ',';
    first = false;
    writeString(out, entry.key);
    out += ':';
    writeValue(out, entry.value);
  }
  out += '}';
}

// Builds Objects straight from the parser's events, so that integer and fraction literals keep
// their kind and nesting is checked as it opens.
class TypedSax {
 public:
  using json = nlohmann::json;

  explicit TypedSax(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() { return fail("null has no typed form"); }
  bool boolean(bool v) { return scalar(Object::Value(std::in_place_index<2>, v)); }
  bool number_integer(json::number_integer_t v) { return integer(v); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return fail("integer " + std::to_string(v) + " does not fit in 64 bits");
    return integer(static_cast<std::int64_t>(v));
  }
  bool number_float(json::number_float_t v, const json::string_t& text) {
    if (text.find_first_of(".eE") == std::string::npos)
      return fail("integer " + text + " does not fit in 64 bits");
    if (!std::isfinite(v)) return fail("number " + text + " is out of range");
    return scalar(Object::Value(std::in_place_index<4>, v));
  }
  bool string(json::string_t& v) {
    return scalar(Object::Value(std::in_place_index<5>, std::move(v)));
  }
  bool binary(json::binary_t&) { return fail("binary values have no typed form"); }

  bool start_object(std::size_t) {
    if (!stack_.empty() && stack_.back().isArray && stack_.back().arrayKind == ArrayKind::Ints)
      return fail("array mixes integers and objects");
    ++depth_;
    if (depth_ > maxDepth_) {
      error_ = Error{ErrorCode::TooDeep, "objects nested deeper than " + std::to_string(maxDepth_)};
      return false;
    }
    if (!stack_.empty() && stack_.back().isArray) stack_.back().arrayKind = ArrayKind::Objects;
    stack_.push_back(Frame{});
    return true;
  }
  bool key(json::string_t& k) {
    Frame& top = stack_.back();
    if (!top.seen.insert(k).second) return fail("duplicate key \"" + k + "\"");
    top.pendingKey = std::move(k);
    return true;
  }
  bool end_object() {
    --depth_;
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    return finish(std::move(done));
  }
  bool start_array(std::size_t) {
    if (!stack_.empty() && stack_.back().isArray) return fail("nested arrays have no typed form");
    Frame frame;
    frame.isArray = true;
    stack_.push_back(std::move(frame));
    return true;
  }
  bool end_array() {
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    return finish(std::move(done));
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    if (!error_) {
      error_ = Error{ErrorCode::BadJson, "JSON syntax error at byte " + std::to_string(position)};
    }
    return false;
  }

  const std::optional<Error>& error() const { return error_; }
  // The finished top-level value.
  std::optional<Object>& rootObject() { return rootObject_; }
  std::optional<std::vector<Object>>& rootArray() { return rootArray_; }

 private:
  enum class ArrayKind { Empty, Ints, Objects };
  struct Frame {
    bool isArray = false;
    Object object;
    std::unordered_set<std::string> seen;
    std::string pendingKey;
    ArrayKind arrayKind = ArrayKind::Empty;
    std::vector<std::int32_t> ints;
    std::vector<Object> objects;
  };

  bool fail(std::string message) {
    if (!error_) error_ = Error{ErrorCode::BadJson, std::move(message)};
    return false;
  }

  bool integer(std::int64_t v) {
    if (!stack_.empty() && stack_.back().isArray) {
      Frame& top = stack_.back();
      if (top.arrayKind == ArrayKind::Objects) return fail("array mixes integers and objects");
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return fail("array element " + std::to_string(v) + " does not fit in 32 bits");
      top.arrayKind = ArrayKind::Ints;
      top.ints.push_back(static_cast<std::int32_t>(v));
      return true;
    }
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())
      return scalar(Object::Value(std::in_place_index<0>, static_cast<std::int32_t>(v)));
    return scalar(Object::Value(std::in_place_index<1>, v));
  }

  bool scalar(Object::Value value) {
    if (stack_.empty()) return fail("the top level must be an object");
    Frame& top = stack_.back();
    if (top.isArray) return fail("arrays hold only integers or objects");
    detail::ObjectAccess::append(top.object, std::move(top.pendingKey), std::move(value));
    return true;
  }

  bool finish(Frame done) {
    if (stack_.empty()) {
      if (done.isArray) {
        if (done.arrayKind == ArrayKind::Ints) return fail("expected an array of objects");
        rootArray_ = std::move(done.objects);
      } else {
        rootObject_ = std::move(done.object);
      }
      return true;
    }
    Frame& parent = stack_.back();
    if (parent.isArray) {
      // Only objects reach here: nested arrays are refused when they open.
      parent.objects.push_back(std::move(done.object));
      return true;
    }
    if (done.isArray) {
      if (done.arrayKind == ArrayKind::Objects) {
        return scalar(Object::Value(std::in_place_index<7>, std::move(done.objects)));
      }
      return scalar(Object::Value(std::in_place_index<6>, std::move(done.ints)));
    }
    return scalar(Object::Value(std::in_place_index<8>, detail::ObjectBox(std::move(done.object))));
  }

  int maxDepth_;
  int depth_ = 0;
  std::vector<Frame> stack_;
  std::optional<Error> error_;
  std::optional<Object> rootObject_;
  std::optional<std::vector<Object>> rootArray_;
};

}  // namespace

std::string Object::toJson() const {
  std::string out;
  writeObject(out, *this);
  return out;
}

std::string Object::arrayToJson(const std::vector<Object>& array) {
  std::string out;
  writeValue(out, Value(std::in_place_index<7>, array));
  return out;
}

Result<Object> Object::fromJson(std::string_view text, int maxDepth) {
  TypedSax sax(maxDepth);
  nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true);
  if (sax.error()) return *sax.error();
  if (!sax.rootObject()) {
    return Result<Object>::failure(ErrorCode::BadJson, "expected a JSON object");
  }
  return std::move(*sax.rootObject());
}

Result<std::vector<Object>> Object::arrayFromJson(std::string_view text, int maxDepth) {
  TypedSax sax(maxDepth);
  nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true);
  if (sax.error()) return *sax.error();
  if (!sax.rootArray()) {
    return Result<std::vector<Object>>::failure(ErrorCode::BadJson,
                                                "expected a JSON array of objects");
  }
  return std::move(*sax.rootArray());
}

}  // namespace qv::proto
