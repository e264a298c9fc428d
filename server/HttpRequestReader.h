#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qv::server {

// The head of one HTTP request as the content server uses it.
struct HttpRequestHead {
  std::string method;
  std::string target;
  unsigned version = 11;  // 10 or 11
  bool keepAlive = true;
};

// Reads one HTTP/1.x request head at a time (Boost.Beast's parser), with a hard limit on the
// bytes of the head: the request line, every field and the blank line together. The content
// server takes no request bodies: a request that announces one is refused.
class HttpRequestReader {
 public:
  enum class Status { NeedMore, Ready, Malformed, TooLarge, HasBody };

  explicit HttpRequestReader(std::size_t maxHeadBytes);
  ~HttpRequestReader();
  HttpRequestReader(const HttpRequestReader&) = delete;
  HttpRequestReader& operator=(const HttpRequestReader&) = delete;

  // `data` is every byte received and not yet consumed; returns how many it consumed (the
  // request line, once whole; the rest of a head when it is whole). Call again with what was
  // not consumed and what arrived since.
  std::size_t feed(std::string_view data);
  Status status() const { return status_; }
  // Valid once the status is Ready.
  const HttpRequestHead& request() const { return head_; }
  // Forgets the request read, for the next one on the connection.
  void reset();

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  std::size_t maxHeadBytes_;
  Status status_ = Status::NeedMore;
  std::size_t headBytes_ = 0;  // of the present head, consumed so far
  HttpRequestHead head_;
};

}  // namespace qv::server
