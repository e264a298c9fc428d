// JSON text to and from Object (see the mapping in Object.h and README.md).
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "protocol/Object.h"
#include "protocol/ObjectAccess.h"

namespace qv::proto {

namespace {

void writeString(std::string& out, const std::string& text) {
  // The library adds the quotes and escapes. Non-ASCII text is written as it is, and the replace
  // handler matters because the default one throws on invalid UTF-8.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename F>
void writeFloating(std::string& out, F value) {
  // to_chars would write inf or nan, which JSON does not have. The null written instead is refused
  // by a strict fromJson() and left out by a dropping one.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Ample room: the shortest form of a double takes at most 24 characters, so the error code is
  // not consulted.
  char buffer[64];
  // Shortest text that reads back as the same value of type F.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  // The value 1 comes out as 1 and becomes 1.0, while 0.5 and 1e+20 already carry a mark. Without
  // it the reader would take the number for an integer and store an Int.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// Declared ahead because writeValue() and writeObject() call each other for nested objects.
void writeObject(std::string& out, const Object& object);

void writeValue(std::string& out, const Object::Value& value) {
  // Alternatives are in ValueType order, starting at 1. A new type needs a case here, or its key
  // would be written with no value after the colon.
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
    // An empty object array is written as [], the same text as an empty integer array, and is read
    // back under a key as an IntArray.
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
// their kind and nesting is checked as it opens. In the dropping mode a value with no typed form
// is left out and reported with its path; the frames of what is left out are parsed through
// without building anything.
class TypedSax {
 public:
  using json = nlohmann::json;

  TypedSax(const JsonReadOptions& options, bool wantArray, std::vector<JsonDrop>& dropped)
      : maxDepth_(options.maxDepth),
        lenient_(options.dropUntyped),
        wantArray_(wantArray),
        dropped_(dropped) {}

  bool null() { return untyped("null has no typed form"); }
  bool boolean(bool v) { return scalar(Object::Value(std::in_place_index<2>, v)); }
  bool number_integer(json::number_integer_t v) { return integer(v); }
  bool number_unsigned(json::number_unsigned_t v) {
    // The parser reports non-negative integers here, up to 18446744073709551615. Those above
    // 9223372036854775807 would turn negative in the cast below, so they are stopped first.
    if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return untyped("integer " + std::to_string(v) + " does not fit in 64 bits");
    return integer(static_cast<std::int64_t>(v));
  }
  bool number_float(json::number_float_t v, const json::string_t& text) {
    // The parser falls back to a floating number for integers too big for its integer types. The
    // original text tells them apart: 18446744073709551616 has no point or exponent and is treated
    // as an integer that does not fit, not as a rounded Double.
    if (text.find_first_of(".eE") == std::string::npos)
      return untyped("integer " + text + " does not fit in 64 bits");
    if (!std::isfinite(v)) return untyped("number " + text + " is out of range");
    return scalar(Object::Value(std::in_place_index<4>, v));
  }
  bool string(json::string_t& v) {
    return scalar(Object::Value(std::in_place_index<5>, std::move(v)));
  }
  // The event interface requires this method, but JSON text has no binary values, so the text
  // parser does not call it.
  bool binary(json::binary_t&) { return fail("binary values have no typed form"); }

  bool start_object(std::size_t) {
    // Counts the level before anything else, so objects inside left-out values are limited too;
    // end_object() takes it back for skipped and kept frames alike.
    if (!enter()) return false;
    if (stack_.empty()) {
      if (wantArray_) return fail("expected a JSON array of objects");
    } else if (Frame& top = stack_.back(); ignoring(top)) {
      // Each opened container gets a frame even when ignored, so that its closing event removes
      // its own frame and not the parent's.
      return push(Frame{.skip = true});
    } else if (top.isArray) {
      ++top.count;
      if (top.arrayKind == ArrayKind::Ints) {
        // For [1, {"a":2}] the strict mode stops here. The dropping mode marks the array as left
        // out and reads through the object in a skip frame.
        if (!badItem(top, "array mixes integers and objects")) return false;
        return push(Frame{.skip = true});
      }
      top.arrayKind = ArrayKind::Objects;
    }
    return push(Frame{});
  }
  bool key(json::string_t& k) {
    Frame& top = stack_.back();
    // Clears a mark left by a repeated key whose value was then left out, since only add() would
    // have reset it.
    top.replace = false;
    if (ignoring(top)) return true;
    top.pendingKey = std::move(k);
    // The set keeps its own copy of the key, so pendingKey can be moved into the object later and
    // a repetition is still found without scanning the entries. It also remembers keys whose value
    // was left out.
    if (!top.seen.insert(top.pendingKey).second) {
      if (!lenient_) return fail("duplicate key \"" + top.pendingKey + "\"");
      report("duplicate key, the later value is kept");
      top.replace = true;
    }
    return true;
  }
  bool end_object() {
    --depth_;
    // The frame is taken off the stack first, so that finish() finds the parent at the back, or an
    // empty stack for the top-level value.
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    if (done.skip) return true;
    return finish(std::move(done));
  }
  bool start_array(std::size_t) {
    if (stack_.empty()) {
      if (!wantArray_) return fail("expected a JSON object");
      // The top-level array is not counted as a level, so each object directly in it has depth 1.
      return push(Frame{.isArray = true, .root = true});
    }
    Frame& top = stack_.back();
    if (ignoring(top) || top.isArray) {
      // Left out whole; it counts as a level so that a run of brackets stays bounded.
      if (top.isArray && !ignoring(top)) {
        ++top.count;
        if (!badItem(top, "nested arrays have no typed form")) return false;
      }
      // An array that is kept does not call enter(); only skipped ones do, and end_array() undoes
      // the count for exactly those.
      if (!enter()) return false;
      return push(Frame{.isArray = true, .skip = true});
    }
    return push(Frame{.isArray = true});
  }
  bool end_array() {
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    if (done.skip) {
      --depth_;
      return true;
    }
    // The reason is reported once the array's own frame is gone, so the path names the array, such
    // as "a", and not the element that spoiled it. Whatever the frame had collected is discarded
    // with it.
    if (!done.dropReason.empty()) {
      report(done.dropReason);
      return true;
    }
    return finish(std::move(done));
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    // An earlier error is more specific than the syntax error, so it is kept. Returning false ends
    // the parse.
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
  // Empty until the first accepted element decides the kind; later elements must match it.
  enum class ArrayKind { Empty, Ints, Objects };
  // One open object or array. Object frames use object, seen, pendingKey and replace; array frames
  // use root, dropReason, arrayKind, count and one of the two vectors.
  struct Frame {
    bool isArray = false;
    bool root = false;       // the top-level array of arrayFromJson
    bool skip = false;       // inside a value that is being left out
    bool replace = false;    // pendingKey repeats an earlier key (dropping mode)
    std::string dropReason;  // an array that is left out when it closes, and why
    Object object;
    std::unordered_set<std::string> seen;
    std::string pendingKey;
    ArrayKind arrayKind = ArrayKind::Empty;
    std::size_t count = 0;  // elements of an array begun so far
    std::vector<std::int32_t> ints;
    std::vector<Object> objects;
  };

  // True for a frame whose contents no longer matter, either because it lies inside a left-out
  // value or because the array itself has been given up.
  static bool ignoring(const Frame& f) { return f.skip || !f.dropReason.empty(); }

  // Keeps the first message and returns false, which tells the parser to stop. It applies in both
  // modes, so use it only for what must refuse the whole text.
  bool fail(std::string message) {
    if (!error_) error_ = Error{ErrorCode::BadJson, std::move(message)};
    return false;
  }

  bool enter() {
    if (++depth_ > maxDepth_) {
      error_ = Error{ErrorCode::TooDeep, "objects nested deeper than " + std::to_string(maxDepth_)};
      return false;
    }
    return true;
  }

  bool push(Frame frame) {
    // May reallocate the stack, so a Frame reference taken before this call must not be used after
    // it.
    stack_.push_back(std::move(frame));
    return true;
  }

  // Where the value being read sits: keys joined by '.', array positions as [i].
  std::string path() const {
    // For the null in {"lcm":[{},{},{"gift":null}]} the frames give "lcm", then count 3 as [2],
    // then ".gift", together lcm[2].gift. This relies on count being raised before an element is
    // reported.
    std::string out;
    for (const Frame& f : stack_) {
      if (f.isArray) {
        out += '[' + std::to_string(f.count == 0 ? 0 : f.count - 1) + ']';
      } else {
        if (!out.empty()) out += '.';
        out += f.pendingKey;
      }
    }
    return out;
  }

  void report(std::string reason) { dropped_.push_back(JsonDrop{path(), std::move(reason)}); }

  // An element that an array of integers or objects cannot hold. The top-level array leaves out
  // that element; any other array is left out whole when it closes.
  bool badItem(Frame& array, std::string reason) {
    if (!lenient_) return fail(std::move(reason));
    if (array.root) {
      report(std::move(reason));
    } else if (array.dropReason.empty()) {
      // Only the first reason is kept. Setting it makes ignoring() true, so later elements of the
      // array are passed over.
      array.dropReason = std::move(reason);
    }
    return true;
  }

  // A value with no typed form: an error, or left out and reported.
  bool untyped(std::string reason) {
    if (!lenient_) return fail(std::move(reason));
    // With no open container there is nothing to leave the value out of, so a bare top-level value
    // is refused in the dropping mode too.
    if (stack_.empty()) return fail("the top level must be an object");
    Frame& top = stack_.back();
    if (ignoring(top)) return true;
    if (top.isArray) {
      ++top.count;
      return badItem(top, std::move(reason));
    }
    // The key stays in seen but gets no entry in the object, so it reads as missing afterwards.
    report(std::move(reason));
    return true;
  }

  // Under a key, 3000000000 becomes a Long. In an array the same number is a bad item, because
  // there is no array type for 64-bit integers.
  bool integer(std::int64_t v) {
    if (!stack_.empty() && stack_.back().isArray) {
      Frame& top = stack_.back();
      if (ignoring(top)) return true;
      ++top.count;
      // Tested before the kind is set, so the top-level array never becomes an integer array and
      // can go on accepting objects after a stray number.
      if (top.root) return badItem(top, "expected an array of objects");
      if (top.arrayKind == ArrayKind::Objects)
        return badItem(top, "array mixes integers and objects");
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return badItem(top, "array element " + std::to_string(v) + " does not fit in 32 bits");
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
    if (ignoring(top)) return true;
    if (top.isArray) {
      ++top.count;
      return badItem(
          top, top.root ? "expected an array of objects" : "arrays hold only integers or objects");
    }
    add(top, std::move(value));
    return true;
  }

  void add(Frame& top, Object::Value value) {
    // The earlier value may have been left out, as in {"a":null,"a":1}, so replace() is used: it
    // overwrites if the key is present and appends otherwise.
    if (top.replace) {
      detail::ObjectAccess::replace(top.object, std::move(top.pendingKey), std::move(value));
    } else {
      detail::ObjectAccess::append(top.object, std::move(top.pendingKey), std::move(value));
    }
    top.replace = false;
  }

  // Hands a completed value to its parent. The caller must already have popped the frame; an empty
  // stack means this was the top-level value.
  bool finish(Frame done) {
    if (stack_.empty()) {
      if (done.isArray) {
        rootArray_ = std::move(done.objects);
      } else {
        rootObject_ = std::move(done.object);
      }
      return true;
    }
    Frame& parent = stack_.back();
    if (parent.isArray) {
      // Only objects reach here: nested arrays are left out or refused when they open.
      parent.objects.push_back(std::move(done.object));
      return true;
    }
    if (done.isArray) {
      if (done.arrayKind == ArrayKind::Objects) {
        add(parent, Object::Value(std::in_place_index<7>, std::move(done.objects)));
      } else {
        // Also takes arrays that saw no element, which is how [] becomes an IntArray.
        add(parent, Object::Value(std::in_place_index<6>, std::move(done.ints)));
      }
      return true;
    }
    add(parent, Object::Value(std::in_place_index<8>, detail::ObjectBox(std::move(done.object))));
    return true;
  }

  int maxDepth_;
  bool lenient_;
  bool wantArray_;
  // The caller's list, only appended to. Entries reported before an error stay in it when the read
  // then fails.
  std::vector<JsonDrop>& dropped_;
  // Open objects plus skipped arrays; arrays that are kept do not count.
  int depth_ = 0;
  std::vector<Frame> stack_;
  std::optional<Error> error_;
  std::optional<Object> rootObject_;
  std::optional<std::vector<Object>> rootArray_;
};

template <typename Root>
Result<Root> readJson(std::string_view text, const JsonReadOptions& options,
                      std::vector<JsonDrop>& dropped, bool wantArray) {
  TypedSax sax(options, wantArray, dropped);
  // The last argument makes text after the top-level value an error. The return value is not
  // needed, because a failure leaves an error in the handler.
  nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true);
  // Must come before the root is looked at: with text such as {} x the root object is already
  // finished when the trailing text is refused.
  if (sax.error()) return *sax.error();
  if constexpr (std::is_same_v<Root, Object>) {
    if (!sax.rootObject())
      return Result<Root>::failure(ErrorCode::BadJson, "expected a JSON object");
    return std::move(*sax.rootObject());
  } else {
    if (!sax.rootArray()) {
      return Result<Root>::failure(ErrorCode::BadJson, "expected a JSON array of objects");
    }
    return std::move(*sax.rootArray());
  }
}

}  // namespace

std::string Object::toJson() const {
  std::string out;
  writeObject(out, *this);
  return out;
}

std::string Object::arrayToJson(const std::vector<Object>& array) {
  std::string out;
  // Copies the array into a Value so that the object-array branch of writeValue() can write it.
  writeValue(out, Value(std::in_place_index<7>, array));
  return out;
}

Result<Object> Object::fromJson(std::string_view text, int maxDepth) {
  std::vector<JsonDrop> none;  // the strict reading drops nothing
  return readJson<Object>(text, JsonReadOptions{.maxDepth = maxDepth}, none, false);
}

Result<Object> Object::fromJson(std::string_view text, const JsonReadOptions& options,
                                std::vector<JsonDrop>& dropped) {
  return readJson<Object>(text, options, dropped, false);
}

Result<std::vector<Object>> Object::arrayFromJson(std::string_view text, int maxDepth) {
  std::vector<JsonDrop> none;
  return readJson<std::vector<Object>>(text, JsonReadOptions{.maxDepth = maxDepth}, none, true);
}

Result<std::vector<Object>> Object::arrayFromJson(std::string_view text,
                                                  const JsonReadOptions& options,
                                                  std::vector<JsonDrop>& dropped) {
  return readJson<std::vector<Object>>(text, options, dropped, true);
}

std::string JsonDrop::text() const {
  // The path is empty when a key-less position is reported, and (top) then stands in for it.
  return (path.empty() ? std::string("(top)") : path) + ": " + reason;
}

std::string describeDrops(const std::vector<JsonDrop>& dropped) {
  std::string out;
  for (const JsonDrop& d : dropped) {
    if (!out.empty()) out += "; ";
    out += d.text();
  }
  return out;
}

}  // namespace qv::proto
