#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace qv::proto {

// Why a decode or a checked read failed. Callers branch on the code; the message is for logs.
enum class ErrorCode {
  Missing,       // a checked read of a key that is not there
  WrongType,     // a checked read of a key holding another type
  Truncated,     // the input ended inside a value
  TooLarge,      // a length, count or frame above its limit
  TooDeep,       // nesting above the depth limit
  BadTag,        // an unknown type tag
  BadValue,      // a value outside its domain (bool byte, UTF-8, non-finite number, duplicate key)
  TrailingData,  // bytes left over after a complete value
  BadJson,       // JSON text that does not parse or has no typed form
  BadMessage,    // an object that is not a valid message envelope
};

const char* errorCodeName(ErrorCode code);

struct Error {
  ErrorCode code;
  std::string message;
};

// A value or an error. A small stand-in for std::expected, which g++ 12 lacks.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  static Result failure(ErrorCode code, std::string message) {
    return Result(Error{code, std::move(message)});
  }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok() && "value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  T valueOr(T fallback) const { return ok() ? std::get<0>(state_) : std::move(fallback); }

  const Error& error() const {
    assert(!ok() && "error() of a successful Result");
    return std::get<1>(state_);
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Error> state_;
};

// Result of an operation that gives nothing back on success.
struct Ok {};

}  // namespace qv::proto
