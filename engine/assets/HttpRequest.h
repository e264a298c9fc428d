#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct HttpOptions {
  std::size_t maxBytes = 64u * 1024 * 1024;  // a larger body fails as "too large"
  double timeoutSeconds = 60.0;              // the whole transfer
  double connectTimeoutSeconds = 10.0;
};

// One GET made by HttpClient. It advances only when the client is polled; read it once done().
class HttpRequest {
 public:
  enum class Failure { None, Refused, TimedOut, NotFound, HttpStatus, TooLarge, Cancelled, Other };

  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  bool ok() const { return done_ && failure_ == Failure::None; }
  Failure failure() const { return failure_; }
  // Empty on success.
  const std::string& error() const { return error_; }
  long status() const { return status_; }
  // 0..1: the share of the announced length received so far; 1 once done.
  float progress() const;
  const std::vector<std::uint8_t>& bytes() const { return body_; }
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  std::vector<std::uint8_t> takeBytes() { return std::move(body_); }

 private:
  friend class HttpClient;
  friend struct HttpBodySink;
  std::string url_;
  HttpOptions options_;
  std::vector<std::uint8_t> body_;
  std::int64_t expected_ = -1;
  long status_ = 0;
  bool done_ = false;
  bool overflow_ = false;
  Failure failure_ = Failure::None;
  std::string error_;
};

}  // namespace qv
