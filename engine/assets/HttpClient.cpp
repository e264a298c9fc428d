/*
 * Runs HTTP(S) downloads without blocking by driving one libcurl multi handle from poll(). get()
 * sets up an easy handle whose write callback appends to the request's body, and files both in
 * active_. poll() lets libcurl move data, then hands completed transfers to finish(), which sets
 * the outcome and frees the handle. libcurl holds only a raw pointer to the request, so the shared
 * pointer in active_ keeps it alive even if the caller drops its own.
 */
#include "engine/assets/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"

namespace qv {
namespace {

// libcurl's global set-up has to come before its other calls; call_once keeps it to one run when
// several clients are made.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// %g drops trailing zeros, so 60.0 reads "60" and 2.5 reads "2.5" in the timeout message.
std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

}  // namespace

float HttpRequest::progress() const {
  if (done_) return 1.0f;
  // expected_ stays -1 until a length is announced, so such a download reports 0 until it is done.
  // With 512 of 2048 bytes received the result is 0.25.
  if (expected_ <= 0) return 0.0f;
  return std::clamp(static_cast<float>(body_.size()) / static_cast<float>(expected_), 0.0f, 1.0f);
}

// The write callback needs the request's private parts; it is reached through this helper.
struct HttpBodySink {
  static size_t write(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    size_t n = size * count;
    // Tested before appending, so the body never grows past maxBytes: with a limit of 100 and 90
    // bytes stored, a chunk of 10 fits and one of 11 is refused whole. The flag lets finish() tell
    // this from other write errors.
    if (request->body_.size() + n > request->options_.maxBytes) {
      request->overflow_ = true;
      return 0;  // makes libcurl stop with a write error
    }
    request->body_.insert(request->body_.end(), data, data + n);
    return n;
  }
};

HttpClient::HttpClient() {
  initCurlOnce();
  multi_ = curl_multi_init();
}

// Each easy handle leaves the multi handle before it is freed, and the multi handle goes last, the
// order libcurl asks for. Callers still holding a request see it done and cancelled.
HttpClient::~HttpClient() {
  for (auto& [easy, request] : active_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
    request->done_ = true;
    request->failure_ = HttpRequest::Failure::Cancelled;
    request->error_ = "cancelled: " + request->url_;
  }
  active_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, const HttpOptions& options) {
  auto request = std::make_shared<HttpRequest>();
  request->url_ = url;
  request->options_ = options;
  CURL* easy = curl_easy_init();
  // A failed start still returns a request, already done with an error, so callers need no null
  // check. It never enters active_.
  if (easy == nullptr || multi_ == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    request->done_ = true;
    request->failure_ = HttpRequest::Failure::Other;
    request->error_ = "cannot start a download of " + url;
    return request;
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Content comes over plain web addresses only; no file:// or other schemes.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which would be a hazard in a program with
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpBodySink::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  // libcurl takes whole milliseconds, so 2.5 s becomes 2500; a value of 0 means no limit on the
  // transfer.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::lround(options.timeoutSeconds * 1000.0)));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::lround(options.connectTimeoutSeconds * 1000.0)));
  // Refuses a body whose announced length is over the limit before it is received; the write
  // callback covers lengths that are not announced.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    request->done_ = true;
    request->failure_ = HttpRequest::Failure::Other;
    request->error_ = "cannot start a download of " + url;
    return request;
  }
  active_[easy] = request;
  return request;
}

void HttpClient::poll() {
  if (multi_ == nullptr || active_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  for (auto& [easy, request] : active_) {
    // Must run before the message loop below, because finish() erases entries and frees their
    // handles. An unknown length is reported as -1 and leaves expected_ as it was.
    curl_off_t length = -1;
    if (curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length >= 0) {
      request->expected_ = length;
    }
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
  }
}

void HttpClient::finish(void* handle, int code) {
  auto* easy = static_cast<CURL*>(handle);
  auto it = active_.find(handle);
  if (it == active_.end()) return;
  // This copy keeps the request alive once its map entry is erased.
  std::shared_ptr<HttpRequest> request = it->second;
  active_.erase(it);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  request->status_ = status;
  const std::string& url = request->url_;
  using F = HttpRequest::Failure;
  auto result = static_cast<CURLcode>(code);
  // The overflow flag comes first because libcurl reports a refused chunk as a plain write error,
  // which would otherwise end as Other. The HTTP status is looked at only when the transfer itself
  // succeeded.
  if (request->overflow_ || result == CURLE_FILESIZE_EXCEEDED) {
    request->failure_ = F::TooLarge;
    request->error_ =
        "too large (more than " + std::to_string(request->options_.maxBytes) + " bytes): " + url;
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    request->failure_ = F::TimedOut;
    request->error_ = "timed out after " + seconds(request->options_.timeoutSeconds) + " s: " + url;
  } else if (result == CURLE_COULDNT_CONNECT) {
    request->failure_ = F::Refused;
    request->error_ = "connection refused: " + url;
  } else if (result != CURLE_OK) {
    request->failure_ = F::Other;
    request->error_ = std::string(curl_easy_strerror(result)) + ": " + url;
  } else if (status == 404) {
    request->failure_ = F::NotFound;
    request->error_ = "not found (HTTP 404): " + url;
  } else if (status >= 400) {
    request->failure_ = F::HttpStatus;
    request->error_ = "HTTP " + std::to_string(status) + ": " + url;
  }
  // Drops partial data and the bodies of error pages, so a request that fails here has no bytes.
  if (request->failure_ != F::None) request->body_.clear();
  request->done_ = true;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  curl_easy_cleanup(easy);
}

}  // namespace qv
