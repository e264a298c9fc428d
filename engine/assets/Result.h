#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace qv {

// A value or the text of what went wrong. Used for everything that reads outside input (files,
// downloads), so that bad input is reported instead of thrown or crashed on.
template <typename T>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Result failure(std::string message) { return Result(Error{std::move(message)}); }

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() {
    assert(ok());
    return std::get<0>(data_);
  }
  const T& value() const {
    assert(ok());
    return std::get<0>(data_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  // Empty when ok().
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(data_).message;
  }

 private:
  struct Error {
    std::string message;
  };
  explicit Result(Error e) : data_(std::move(e)) {}
  std::variant<T, Error> data_;
};

// For operations that only succeed or fail.
struct Done {};
using Status = Result<Done>;
inline Status success() {
  return Status(Done{});
}

}  // namespace qv
