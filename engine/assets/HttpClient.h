#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/HttpRequest.h"

namespace qv {

// Non-blocking HTTP(S) GETs on one libcurl multi handle. poll() is called once a frame and never
// waits; requests finish during a poll.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();  // pending requests end as cancelled
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options = {});
  void poll();
  std::size_t pending() const { return active_.size(); }

 private:
  void finish(void* easy, int code);
  void* multi_ = nullptr;
  std::map<void*, std::shared_ptr<HttpRequest>> active_;
};

}  // namespace qv
