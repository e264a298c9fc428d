#pragma once

#include <utility>  // before Asio: Boost 1.74's Asio uses std::exchange under C++20

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerSettings.h"

namespace qv::server {

struct HttpCore;

// Serves the content directory over HTTP/1.1 (requests read by Boost.Beast's parser): GET and
// HEAD of files below configs/ and AssetBundlesExport/, 404 for everything else; keep-alive and
// pipelining honoured. configs/gameconfig names the game server's real address.
//
// What one client can hold is bounded: connections (all together, and per address), the time to
// send a request head (from its first byte, not reset by each byte), the time a keep-alive
// connection may wait for the next request, and the time a response may take to drain. At the
// connection limit the connection that has waited longest for a request makes room for the new
// one; when none is waiting, the new one gets a 503 and is closed.
//
// Responses go out in as few writes as possible, with TCP_NODELAY: head and body of a small file
// in one gathered write, a large file as the head followed by sendfile(2).
class HttpContentServer {
 public:
  struct Counters {
    std::size_t open = 0;
    std::size_t refusedFull = 0;
    std::size_t refusedAddress = 0;
    std::size_t evicted = 0;
    std::size_t headTimeouts = 0;
    std::size_t idleTimeouts = 0;
    std::size_t writeTimeouts = 0;
  };

  // At most `maxConnections` at once (the descriptor share and the setting, whichever is lower).
  HttpContentServer(boost::asio::io_context& io, const ServerSettings& settings,
                    std::size_t maxConnections);
  ~HttpContentServer();

  // Binds and starts accepting; returns an error text or "".
  std::string listen(const std::string& host, std::uint16_t port);
  std::uint16_t port() const;
  // The game server's address, put into configs/gameconfig as it is served.
  void setGameAddress(const std::string& host, std::uint16_t port);
  // Stops accepting and closes every connection.
  void close();
  // I/O thread only.
  Counters counters() const;

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<HttpCore> core_;
};

}  // namespace qv::server
