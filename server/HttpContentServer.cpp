/*
 * Serves the files of a content directory to GET and HEAD requests over HTTP/1.1, with keep-alive
 * and pipelining. The accept loop applies the total and per-address limits and starts a connection
 * object, which then cycles: wait for bytes, parse a head, choose a response, write it, and go
 * back to waiting. Connections share one core object with the limits, lists, counters and read
 * buffer, and pending handlers keep both it and the connection alive. Nothing is locked, so the
 * handlers must run one at a time. Connections are accepted only after listen() has succeeded.
 */
#include "server/HttpContentServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <cerrno>
#include <chrono>
#include <list>

#include "server/AddressLimits.h"
#include "server/ContentResolver.h"
#include "server/HttpRequestReader.h"
#include "server/ServedGameConfig.h"
#include "server/ServerLog.h"

namespace qv::server {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Files up to this size are read and sent with their head in one write; larger ones go out by
// sendfile. One turn of the event loop sends at most kTurnBytes of one response, so that a
// bundle download does not hold up other connections.
constexpr std::size_t kInlineBytes = 64 * 1024;
constexpr std::size_t kTurnBytes = 1024 * 1024;

// Content-Length counts the last line with its newline (3 + 1 + 7 + 1 + 11 + 1 = 24) and must
// change together with that text.
const char kBusyResponse[] =
    "HTTP/1.1 503 Service Unavailable\r\nServer: quorvent\r\nContent-Type: text/plain\r\n"
    "Content-Length: 24\r\nRetry-After: 5\r\nConnection: close\r\n\r\n"
    "503 Service Unavailable\n";

// IPv4 addresses are mapped into IPv6, so a client gets the same key whether the listener reports
// it as plain IPv4 or in mapped form.
AddressLimits::Key addressKey(const tcp::endpoint& endpoint) {
  asio::ip::address a = endpoint.address();
  if (a.is_v4()) return asio::ip::make_address_v6(asio::ip::v4_mapped, a.to_v4()).to_bytes();
  return a.to_v6().to_bytes();
}

// The cast is needed because a floating-point duration does not convert to the clock's whole ticks
// by itself; fractions survive, so 0.5 becomes 500 ms.
SteadyClock::duration seconds(double s) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}

class HttpConnection;

}  // namespace

// What the server and its connections share; connections may outlive the server object (their
// handlers die with the io_context), so they hold this, never the server.
struct HttpCore {
  HttpCore(asio::io_context& context, const ServerSettings& s, std::size_t max)
      : io(context),
        resolver(s.contentDir),
        perAddress(s.maxHttpConnectionsPerAddress),
        maxConnections(max),
        maxHeadBytes(s.maxHttpHeaderBytes),
        idle(std::chrono::seconds(s.httpIdleSeconds)),
        head(seconds(s.httpHeaderSeconds)),
        write(s.httpWriteSeconds),
        minBytesPerSecond(s.httpMinBytesPerSecond) {
    std::error_code ec;
    // respond() recognises the game configuration by comparing paths for equality, so the root is
    // made canonical here. Without a content root the path stays empty.
    if (resolver.rootExists()) {
      gameConfigPath = std::filesystem::canonical(s.contentDir, ec) / "configs" / "gameconfig";
    }
  }

  asio::io_context& io;
  ContentResolver resolver;
  ServedGameConfig gameConfig;
  std::filesystem::path gameConfigPath;
  AddressLimits perAddress;
  std::size_t maxConnections;
  std::size_t maxHeadBytes;
  SteadyClock::duration idle;
  SteadyClock::duration head;
  double write;
  double minBytesPerSecond;
  // Every open connection, and those waiting for a request (longest-waiting first).
  std::list<HttpConnection*> all;
  // A subset of `all`: connections with no response under way. When the server is full, the front
  // one gives up its place to a newcomer.
  std::list<HttpConnection*> waiting;
  HttpContentServer::Counters counters;
  // One buffer serves all connections, because onReadable() copies the bytes into its own
  // connection before returning to the event loop.
  std::array<char, 64 * 1024> readBuffer{};
  // Handlers that outlive the server check this before they touch the server object.
  bool closed = false;
};

namespace {

// Owned by its pending handlers: each holds a shared pointer, and the object goes when the last
// one is dropped. The core's lists hold plain pointers, so close() has to unlink a connection
// before that happens in normal running.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(std::shared_ptr<HttpCore> core, tcp::socket socket, AddressLimits::Key address)
      : core_(std::move(core)),
        socket_(std::move(socket)),
        timer_(core_->io),
        reader_(core_->maxHeadBytes),
        address_(address) {}

  ~HttpConnection() { closeFile(); }

  // The object must already be owned by a shared_ptr, since process() calls shared_from_this().
  // The address slot was taken by the accept handler; close() gives it back.
  void start() {
    ++core_->counters.open;
    self_ = core_->all.insert(core_->all.end(), this);
    boost::system::error_code ignored;
    // pump() calls sendmsg and sendfile on the descriptor directly and relies on EAGAIN; a
    // blocking socket would stall the whole event loop.
    socket_.non_blocking(true, ignored);
    socket_.set_option(tcp::no_delay(true), ignored);
    process();
  }

  // Closes at once; pending handlers find the connection closed and do nothing.
  void close() {
    // Makes repeated calls harmless: a second pass would erase dead list iterators and release the
    // address slot twice.
    if (closed_) return;
    closed_ = true;
    stopWaiting();
    core_->all.erase(self_);
    --core_->counters.open;
    core_->perAddress.disconnect(address_);
    // A timer handler that is already queued cannot be cancelled; the new number makes it stale.
    ++generation_;
    boost::system::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
    closeFile();
  }

 private:
  // Idle waits for the first byte of a request, Head has begun one, and Writing has a response
  // under way.
  enum class State { Idle, Head, Writing };

  // Reads whatever requests the buffer holds, or waits for more.
  void process() {
    while (!closed_) {
      // Entering Idle starts the wait once; a connection that is already Idle keeps its deadline
      // and its place in the queue.
      if (in_.empty() && state_ != State::Head) {
        if (state_ != State::Idle) {
          state_ = State::Idle;
          waitStart_ = SteadyClock::now();
          startWaiting();
          arm(waitStart_ + core_->idle, &HttpContentServer::Counters::idleTimeouts);
        }
        return waitRead();
      }
      if (state_ != State::Head) {
        // A request's head must be whole within the wait allowed for a request and within
        // the head's own time from its first byte; neither deadline moves with later bytes.
        if (state_ == State::Writing) {
          waitStart_ = SteadyClock::now();
          startWaiting();
        }
        state_ = State::Head;
        // With 60 s of idle time and 10 s for the head, a first byte after 55 s leaves until 60 s,
        // not 65.
        arm(std::min(waitStart_ + core_->idle, SteadyClock::now() + core_->head),
            &HttpContentServer::Counters::headTimeouts);
      }
      if (in_.empty()) return waitRead();
      std::size_t used = reader_.feed(in_);
      // Bytes after the end of this head belong to the next pipelined request and stay in the
      // buffer.
      in_.erase(0, used);
      switch (reader_.status()) {
        case HttpRequestReader::Status::NeedMore:
          return waitRead();
        case HttpRequestReader::Status::TooLarge:
          return respondError(http::status::request_header_fields_too_large, false);
        case HttpRequestReader::Status::Malformed:
        case HttpRequestReader::Status::HasBody:
          // The connection ends after these errors because the start of a next request is not
          // known: an unread body would be parsed as one.
          return respondError(http::status::bad_request, false);
        case HttpRequestReader::Status::Ready:
          return respond(reader_.request());
      }
    }
  }

  // Waits for readiness instead of starting a read, so a quiet connection ties up no buffer.
  // `self` keeps the object alive until the handler has run.
  void waitRead() {
    auto self = shared_from_this();
    socket_.async_wait(tcp::socket::wait_read, [this, self](boost::system::error_code ec) {
      if (closed_) return;
      if (ec) return close();
      onReadable();
    });
  }

  void onReadable() {
    boost::system::error_code ec;
    std::size_t n = socket_.read_some(asio::buffer(core_->readBuffer), ec);
    // Readiness can be reported with nothing to read; that is no error, and the current deadline
    // stays as it is.
    if (ec == asio::error::would_block || ec == asio::error::try_again) return waitRead();
    if (ec) return close();  // end of stream or a reset
    in_.append(core_->readBuffer.data(), n);
    process();
  }

  void respond(const HttpRequestHead& request) {
    keepAlive_ = request.keepAlive;
    bool headOnly = request.method == "HEAD";
    if (request.method != "GET" && !headOnly) {
      return respondError(http::status::method_not_allowed, keepAlive_);
    }
    auto file = core_->resolver.resolve(request.target);
    if (!file) return respondError(http::status::not_found, keepAlive_, headOnly);
    if (file->path == core_->gameConfigPath) {
      auto bytes = core_->gameConfig.read(file->path);
      if (!bytes) return respondError(http::status::not_found, keepAlive_, headOnly);
      // The length comes from the bytes ServedGameConfig returned, not from the file's size. HEAD
      // announces the same length but passes no body.
      return send(http::status::ok, file->contentType, bytes->size(), headOnly ? nullptr : bytes);
    }
    int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // fstat looks at the opened descriptor, so type and size belong to the very file that will be
    // sent, even if the path is replaced meanwhile. Directories and other special files get 404.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fd >= 0) ::close(fd);
      return respondError(http::status::not_found, keepAlive_, headOnly);
    }
    auto size = static_cast<std::size_t>(info.st_size);
    if (headOnly) {
      ::close(fd);
      return send(http::status::ok, file->contentType, size, nullptr);
    }
    if (size <= kInlineBytes) {
      auto body = std::make_shared<std::string>(size, '\0');
      std::size_t got = 0;
      // read() may return less than asked for, so it is repeated until the announced size is
      // reached or the file ends.
      while (got < size) {
        ssize_t n = ::read(fd, body->data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      ::close(fd);
      if (got != size) return close();  // the file shrank under us
      return send(http::status::ok, file->contentType, size, std::move(body));
    }
    // These must be set before send(), which counts fileLeft_ into the deadline and lets pump()
    // hold the head back for the file. From here closeFile() releases the descriptor.
    file_ = fd;
    fileOffset_ = 0;
    fileLeft_ = size;
    send(http::status::ok, file->contentType, size, nullptr);
  }

  void respondError(http::status status, bool keepAlive, bool headOnly = false) {
    keepAlive_ = keepAlive;
    auto body = std::make_shared<std::string>(std::to_string(static_cast<unsigned>(status)) + " " +
                                              std::string(http::obsolete_reason(status)) + "\n");
    // Taken before the call below: arguments are evaluated in no fixed order, and `body` may
    // already have been moved from.
    std::size_t size = body->size();
    send(status, "text/plain", size, headOnly ? nullptr : std::move(body));
  }

  // Starts a response: the head (made by Beast), then the body or the open file.
  void send(http::status status, const std::string& contentType, std::size_t length,
            std::shared_ptr<const std::string> body) {
    http::response<http::empty_body> res{status, 11};
    res.set(http::field::server, "quorvent");
    res.set(http::field::content_type, contentType);
    if (status == http::status::method_not_allowed) res.set(http::field::allow, "GET, HEAD");
    res.content_length(length);
    res.set(http::field::connection, keepAlive_ ? "keep-alive" : "close");
    http::response<http::empty_body>::header_type::writer writer{res, res.version(),
                                                                 res.result_int()};
    // The writer's buffers refer to the local `res`, so the head is copied into a member that
    // lasts across partial writes.
    head_ = boost::beast::buffers_to_string(writer.get());
    headSent_ = 0;
    body_ = std::move(body);
    bodySent_ = 0;
    // From here until the response is out, the connection cannot be evicted to make room for
    // another.
    stopWaiting();
    state_ = State::Writing;
    std::size_t total = head_.size() + (body_ ? body_->size() : 0) + fileLeft_;
    // The allowance grows with the size: with 30 s fixed and at least 10,000 bytes per second,
    // 1,000,000 bytes get 130 s. pump() does not renew it, so a trickling reader cannot extend it.
    arm(SteadyClock::now() +
            seconds(core_->write + static_cast<double>(total) / core_->minBytesPerSecond),
        &HttpContentServer::Counters::writeTimeouts);
    pump();
  }

  // Writes until the response is out or the socket is full (then waits until it drains).
  void pump() {
    const int fd = socket_.native_handle();
    std::size_t turn = 0;
    while (!closed_) {
      std::size_t bodyLeft = body_ ? body_->size() - bodySent_ : 0;
      ssize_t n = 0;
      if (headSent_ < head_.size() || bodyLeft > 0) {
        iovec parts[2];
        int count = 0;
        if (headSent_ < head_.size()) {
          parts[count++] = {head_.data() + headSent_, head_.size() - headSent_};
        }
        if (bodyLeft > 0) {
          // iovec has no const form; sendmsg only reads the bytes.
          parts[count++] = {const_cast<char*>(body_->data()) + bodySent_, bodyLeft};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // A file follows the head: hold the head back until the first file bytes join it.
        n = ::sendmsg(fd, &message, MSG_NOSIGNAL | (fileLeft_ > 0 ? MSG_MORE : 0));
        if (n > 0) {
          std::size_t done = static_cast<std::size_t>(n);
          // A partial write is credited to the head first: with 200 head bytes left and 500 sent,
          // the body advances by 300.
          std::size_t fromHead = std::min(done, head_.size() - headSent_);
          headSent_ += fromHead;
          bodySent_ += done - fromHead;
        }
      } else if (fileLeft_ > 0) {
        // sendfile moves fileOffset_ forward by itself, so only fileLeft_ has to be adjusted
        // afterwards.
        n = ::sendfile(fd, file_, &fileOffset_, std::min(fileLeft_, kTurnBytes));
        if (n == 0) return close();  // the file shrank under us: the length sent cannot be met
        if (n > 0) fileLeft_ -= static_cast<std::size_t>(n);
      } else {
        return finished();
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return waitWrite();
        return close();
      }
      turn += static_cast<std::size_t>(n);
      if (turn >= kTurnBytes) {
        // Posting the rest puts it behind handlers that are already queued, which gives other
        // connections their turn.
        auto self = shared_from_this();
        asio::post(core_->io, [this, self] {
          if (!closed_) pump();
        });
        return;
      }
    }
  }

  void waitWrite() {
    auto self = shared_from_this();
    socket_.async_wait(tcp::socket::wait_write, [this, self](boost::system::error_code ec) {
      if (closed_) return;
      if (ec) return close();
      pump();
    });
  }

  // Clears everything tied to the finished response before process() may begin the next request.
  void finished() {
    closeFile();
    body_.reset();
    reader_.reset();
    if (!keepAlive_) {
      boost::system::error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_send, ignored);
      return close();
    }
    // With nothing buffered, process() only arms the idle wait and returns, so a direct call
    // cannot nest.
    if (in_.empty()) return process();
    // The next pipelined request: on a later turn, so that a long pipeline does not nest.
    auto self = shared_from_this();
    asio::post(core_->io, [this, self] {
      if (!closed_) process();
    });
  }

  void closeFile() {
    if (file_ >= 0) ::close(file_);
    // Resetting the number prevents a second close from hitting a descriptor that has since been
    // reused. The zeroed count matters too, as send() and pump() take a non-zero fileLeft_ to mean
    // that a file follows.
    file_ = -1;
    fileLeft_ = 0;
  }

  // One deadline at a time; a new one replaces the last.
  void arm(SteadyClock::time_point at, std::size_t HttpContentServer::Counters::*counter) {
    std::uint64_t generation = ++generation_;
    timer_.expires_at(at);
    auto self = shared_from_this();
    timer_.async_wait([this, self, generation, counter](boost::system::error_code ec) {
      if (ec || closed_ || generation != generation_) return;
      ++(core_->counters.*counter);
      close();
    });
  }

  void startWaiting() {
    // A connection already in the queue keeps its position, so sending the start of a head does
    // not make it look newer.
    if (!isWaiting_) waitingAt_ = core_->waiting.insert(core_->waiting.end(), this);
    isWaiting_ = true;
  }
  void stopWaiting() {
    if (isWaiting_) core_->waiting.erase(waitingAt_);
    isWaiting_ = false;
  }

  std::shared_ptr<HttpCore> core_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  HttpRequestReader reader_;
  AddressLimits::Key address_;
  std::list<HttpConnection*>::iterator self_;
  // Valid only while isWaiting_ is true.
  std::list<HttpConnection*>::iterator waitingAt_;
  bool isWaiting_ = false;
  State state_ = State::Writing;  // so that the first process() starts the idle wait
  SteadyClock::time_point waitStart_;
  std::uint64_t generation_ = 0;
  bool closed_ = false;
  bool keepAlive_ = true;
  // Received bytes not yet parsed. Nothing is read while a response is being written, so a client
  // that pipelines faster than it reads is held back by TCP.
  std::string in_;
  std::string head_;
  std::size_t headSent_ = 0;
  std::shared_ptr<const std::string> body_;
  std::size_t bodySent_ = 0;
  int file_ = -1;
  off_t fileOffset_ = 0;
  std::size_t fileLeft_ = 0;
};

}  // namespace

HttpContentServer::HttpContentServer(asio::io_context& io, const ServerSettings& settings,
                                     std::size_t maxConnections)
    : acceptor_(io), core_(std::make_shared<HttpCore>(io, settings, maxConnections)) {
  if (!core_->resolver.rootExists()) {
    ServerLog::warning("http: content directory " + settings.contentDir +
                       " does not exist; every request gets 404");
  }
}

HttpContentServer::~HttpContentServer() {
  close();
}

// Returns an empty string on success, otherwise the error text. Each step runs only if the earlier
// ones succeeded, so the first failure is the one reported.
std::string HttpContentServer::listen(const std::string& host, std::uint16_t port) {
  // sendfile(2) has no flag against SIGPIPE: a peer that resets mid-bundle must not end the
  // process.
  ::signal(SIGPIPE, SIG_IGN);
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) return "http: bad host address " + host;
  tcp::endpoint endpoint(address, port);
  acceptor_.open(endpoint.protocol(), ec);
  // Lets a restarted server bind the port while old connections are still in TIME_WAIT.
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    return "http: cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
  }
  accept();
  return "";
}

// Gives the port the system chose when listen() was called with 0, and returns 0 if the acceptor
// is not open.
std::uint16_t HttpContentServer::port() const {
  boost::system::error_code ec;
  auto endpoint = acceptor_.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpContentServer::setGameAddress(const std::string& host, std::uint16_t port) {
  core_->gameConfig.setAddress(host, port);
}

void HttpContentServer::close() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  core_->closed = true;
  // Each close() removes its connection from the list, so the front is taken anew every time;
  // iterating over the list would use erased nodes.
  while (!core_->all.empty())
    core_->all.front()->close();
}

HttpContentServer::Counters HttpContentServer::counters() const {
  return core_->counters;
}

void HttpContentServer::accept() {
  acceptor_.async_accept([this, core = core_](boost::system::error_code ec, tcp::socket socket) {
    // `core` is tested through its own captured pointer, because `this` may already be destroyed
    // when the handler runs.
    if (ec == asio::error::operation_aborted || core->closed) return;
    if (ec) {
      // Out of descriptors despite the share (something else took them): pause, do not spin.
      ServerLog::warning("http: accept failed: " + ec.message());
      // The timer is kept alive by its own handler's capture until the pause is over.
      auto retry = std::make_shared<asio::steady_timer>(core->io, std::chrono::milliseconds(100));
      retry->async_wait([this, core, retry](boost::system::error_code e) {
        if (!e && !core->closed) accept();
      });
      return;
    }
    boost::system::error_code peerError;
    tcp::endpoint peer = socket.remote_endpoint(peerError);
    auto refuse = [&](std::size_t& counter) {
      ++counter;
      // One try, without waiting: the connection is closed either way.
      ::send(socket.native_handle(), kBusyResponse, sizeof kBusyResponse - 1,
             MSG_NOSIGNAL | MSG_DONTWAIT);
      boost::system::error_code ignored;
      socket.close(ignored);
    };
    if (peerError) {
      boost::system::error_code ignored;
      socket.close(ignored);
    } else if (core->counters.open >= core->maxConnections && core->waiting.empty()) {
      refuse(core->counters.refusedFull);
    } else if (AddressLimits::Key key = addressKey(peer); !core->perAddress.tryConnect(key)) {
      refuse(core->counters.refusedAddress);
    } else {
      // Room is made only after the address check has passed, so a client over its own limit
      // cannot push out another. The waiting list is not empty here, as a full server without
      // waiting connections was refused above.
      if (core->counters.open >= core->maxConnections) {
        ++core->counters.evicted;
        core->waiting.front()->close();
      }
      std::make_shared<HttpConnection>(core, std::move(socket), key)->start();
    }
    accept();
  });
}

}  // namespace qv::server
