#include "server/HttpContentServer.h"

#include <boost/asio.hpp>
#include <fstream>
#include <vector>

#include "server/ServerLog.h"

namespace qv::server {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct Request {
  std::string method;
  std::string target;
  bool keepAlive = true;
  bool hasBody = false;
};

// Parses the head of a request (everything up to the blank line). nullopt: malformed.
std::optional<Request> parseHead(const std::string& head) {
  Request r;
  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return std::nullopt;
  r.method = line.substr(0, sp1);
  r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string version = line.substr(sp2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return std::nullopt;
  r.keepAlive = version == "HTTP/1.1";
  std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string field = head.substr(pos, end - pos);
    pos = end + 2;
    std::size_t colon = field.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string name = field.substr(0, colon);
    std::string value = field.substr(colon + 1);
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : value)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    value.erase(0, value.find_first_not_of(" \t"));
    if (name == "connection") {
      if (value.find("close") != std::string::npos) r.keepAlive = false;
      if (value.find("keep-alive") != std::string::npos) r.keepAlive = true;
    } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
      r.hasBody = true;
    }
  }
  return r;
}

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, std::shared_ptr<const ContentResolver> resolver,
                 std::size_t maxHeaderBytes, int idleSeconds)
      : socket_(std::move(socket)),
        idle_(socket_.get_executor()),
        resolver_(std::move(resolver)),
        maxHeader_(maxHeaderBytes),
        idleSeconds_(idleSeconds) {}

  void start() { read(); }

 private:
  void read() {
    std::size_t end = buffer_.find("\r\n\r\n");
    if (end != std::string::npos) {
      idle_.cancel();
      std::string head = buffer_.substr(0, end);
      buffer_.erase(0, end + 4);
      handle(head);
      return;
    }
    if (buffer_.size() > maxHeader_) {
      respondError(431, "Request Header Fields Too Large", false);
      return;
    }
    auto self = shared_from_this();
    // Waiting for a request is bounded in time, so silent peers cannot pile up.
    idle_.expires_after(std::chrono::seconds(idleSeconds_));
    idle_.async_wait([this, self](boost::system::error_code ec) {
      if (!ec) {
        boost::system::error_code ignored;
        socket_.close(ignored);
      }
    });
    chunk_.resize(4096);
    socket_.async_read_some(asio::buffer(chunk_),
                            [this, self](boost::system::error_code ec, std::size_t n) {
                              if (ec) return;
                              buffer_.append(chunk_.data(), n);
                              read();
                            });
  }

  void handle(const std::string& head) {
    auto request = parseHead(head);
    if (!request) return respondError(400, "Bad Request", false);
    if (request->hasBody) return respondError(400, "Bad Request", false);
    keepAlive_ = request->keepAlive;
    bool head_only = request->method == "HEAD";
    if (request->method != "GET" && !head_only) {
      return respondError(405, "Method Not Allowed", keepAlive_);
    }
    auto file = resolver_->resolve(request->target);
    if (!file) return respondError(404, "Not Found", keepAlive_, head_only);
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file->path, ec);
    file_ = std::make_unique<std::ifstream>(file->path, std::ios::binary);
    if (ec || !*file_) return respondError(404, "Not Found", keepAlive_, head_only);
    remaining_ = head_only ? 0 : size;
    std::string header = "HTTP/1.1 200 OK\r\nContent-Type: " + file->contentType +
                         "\r\nContent-Length: " + std::to_string(size) +
                         "\r\nConnection: " + (keepAlive_ ? "keep-alive" : "close") + "\r\n\r\n";
    writeThen(std::move(header), [this] { sendBody(); });
  }

  void sendBody() {
    if (remaining_ == 0) {
      file_.reset();
      return finished();
    }
    std::string data(std::min<std::uintmax_t>(remaining_, kChunkBytes), '\0');
    file_->read(data.data(), static_cast<std::streamsize>(data.size()));
    if (file_->gcount() != static_cast<std::streamsize>(data.size())) {
      socket_.close();  // the file shrank under us: the length already sent cannot be met
      return;
    }
    remaining_ -= data.size();
    writeThen(std::move(data), [this] { sendBody(); });
  }

  void respondError(int status, const char* reason, bool keepAlive, bool headOnly = false) {
    keepAlive_ = keepAlive;
    std::string body = std::to_string(status) + " " + reason + "\n";
    std::string text =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
        (status == 405 ? "Allow: GET, HEAD\r\n" : "") +
        "Connection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n" +
        (headOnly ? std::string() : body);
    writeThen(std::move(text), [this] { finished(); });
  }

  void finished() {
    if (!keepAlive_) {
      boost::system::error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_both, ignored);
      socket_.close(ignored);
      return;
    }
    read();
  }

  template <typename Next>
  void writeThen(std::string data, Next next) {
    auto self = shared_from_this();
    auto owned = std::make_shared<std::string>(std::move(data));
    asio::async_write(socket_, asio::buffer(*owned),
                      [self, owned, next](boost::system::error_code ec, std::size_t) {
                        if (!ec) next();
                      });
  }

  tcp::socket socket_;
  asio::steady_timer idle_;
  std::shared_ptr<const ContentResolver> resolver_;
  std::size_t maxHeader_;
  int idleSeconds_;
  std::string buffer_;
  std::vector<char> chunk_;
  std::unique_ptr<std::ifstream> file_;
  std::uintmax_t remaining_ = 0;
  bool keepAlive_ = true;
};

}  // namespace

HttpContentServer::HttpContentServer(asio::io_context& io, const std::string& contentDir,
                                     std::size_t maxHeaderBytes, int idleSeconds)
    : io_(io),
      acceptor_(io),
      resolver_(std::make_shared<ContentResolver>(contentDir)),
      maxHeaderBytes_(maxHeaderBytes),
      idleSeconds_(idleSeconds) {
  if (!resolver_->rootExists()) {
    ServerLog::warning("http: content directory " + contentDir +
                       " does not exist; every "
                       "request gets 404");
  }
}

HttpContentServer::~HttpContentServer() = default;

std::string HttpContentServer::listen(const std::string& host, std::uint16_t port) {
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) return "http: bad host address " + host;
  tcp::endpoint endpoint(address, port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    return "http: cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
  accept();
  return "";
}

std::uint16_t HttpContentServer::port() const {
  boost::system::error_code ec;
  auto endpoint = acceptor_.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpContentServer::close() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

void HttpContentServer::accept() {
  acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) {
      std::make_shared<HttpConnection>(std::move(socket), resolver_, maxHeaderBytes_, idleSeconds_)
          ->start();
    }
    if (acceptor_.is_open()) accept();
  });
}

}  // namespace qv::server
