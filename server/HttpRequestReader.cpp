#include "server/HttpRequestReader.h"

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange under C++20

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

namespace qv::server {
namespace http = boost::beast::http;

struct HttpRequestReader::Parser {
  http::request_parser<http::empty_body> parser;
};

HttpRequestReader::HttpRequestReader(std::size_t maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {
  reset();
}

HttpRequestReader::~HttpRequestReader() = default;

void HttpRequestReader::reset() {
  parser_ = std::make_unique<Parser>();
  parser_->parser.header_limit(static_cast<std::uint32_t>(maxHeadBytes_));
  parser_->parser.eager(false);
  status_ = Status::NeedMore;
  headBytes_ = 0;
  head_ = HttpRequestHead();
}

std::size_t HttpRequestReader::feed(std::string_view data) {
  if (status_ != Status::NeedMore || data.empty()) return 0;
  auto& p = parser_->parser;
  boost::beast::error_code ec;
  std::size_t used = p.put(boost::asio::const_buffer(data.data(), data.size()), ec);
  headBytes_ += used;  // Beast keeps the request line once it has read it
  if (ec == http::error::need_more) {
    // A head that cannot end within the limit is refused as soon as it is that long.
    if (!p.is_header_done() && headBytes_ + (data.size() - used) >= maxHeadBytes_) {
      status_ = Status::TooLarge;
    }
    if (!p.is_header_done()) return used;
  } else if (ec == http::error::header_limit) {
    status_ = Status::TooLarge;
    return used;
  } else if (ec == http::error::unexpected_body) {
    status_ = Status::HasBody;
    return used;
  } else if (ec) {
    status_ = Status::Malformed;
    return used;
  }
  if (!p.is_header_done()) return used;
  // Beast holds the request line and the fields to the limit each; the head as a whole is held
  // to it here.
  if (headBytes_ > maxHeadBytes_) {
    status_ = Status::TooLarge;
    return used;
  }
  if (!p.is_done()) {
    status_ = Status::HasBody;  // a length above zero, or a chunked body
    return used;
  }
  const auto& message = p.get();
  head_.method = std::string(message.method_string());
  head_.target = std::string(message.target());
  head_.version = message.version();
  head_.keepAlive = message.keep_alive();
  status_ = Status::Ready;
  return used;
}

}  // namespace qv::server
