#pragma once

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange under C++20

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/ContentResolver.h"

namespace qv::server {

// Serves the content directory over plain HTTP/1.1: GET and HEAD of files below configs/ and
// AssetBundlesExport/, 404 for everything else. Requests are bounded; keep-alive is honoured.
class HttpContentServer {
 public:
  HttpContentServer(boost::asio::io_context& io, const std::string& contentDir,
                    std::size_t maxHeaderBytes, int idleSeconds);
  ~HttpContentServer();

  // Binds and starts accepting; returns an error text or "".
  std::string listen(const std::string& host, std::uint16_t port);
  std::uint16_t port() const;
  void close();

 private:
  void accept();

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<const ContentResolver> resolver_;
  std::size_t maxHeaderBytes_;
  int idleSeconds_;
};

}  // namespace qv::server
