// The only translation unit of the client library that sees Asio (it compiles slowly).
#include <utility>  // before Asio: Boost 1.74 under C++20 with g++ 12 needs it

#include <boost/asio.hpp>

#include "engine/net/NetClient.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace qv::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Merges several lambdas into one callable, so std::visit can choose the body by the type a
// variant holds.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Upper bound of a single socket read, 65536 bytes; a message may span several reads.
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

// Splits the client between the caller's thread and one I/O thread. Calls post closures to io_,
// and the thread running it is the only one that touches state_, the socket, the decoder and the
// send queue, so these need no lock. What both threads use is atomic (connected_, userId_),
// guarded by eventsMutex_ (events_) or unchanged after construction (options_).
class NetClient::Impl {
 public:
  explicit Impl(Options options)
      : options_(options),
        work_(asio::make_work_guard(io_)),
        resolver_(io_),
        timer_(io_),
        decoder_(options.limits) {
    // work_ keeps run() from returning while no operation is pending, so the thread lives until
    // the destructor stops it.
    thread_ = std::thread([this] { io_.run(); });
  }

  // closeWith does not run here, so destroying an open client queues no ConnectionLostEvent.
  ~Impl() {
    // Pending operations are dropped unrun; everything they touch lives until after the join.
    work_.reset();
    io_.stop();
    thread_.join();
  }

  void connect(std::string host, std::uint16_t port) {
    asio::post(io_, [this, host = std::move(host), port] { startConnect(host, port); });
  }

  void disconnect() {
    // Cleared before the closure runs, so send() refuses from this moment on.
    connected_ = false;
    asio::post(io_, [this] {
      // A cancelled attempt is answered by a failed ConnectionEvent, an open connection by a
      // ConnectionLostEvent, and an idle client by nothing.
      if (state_ == State::Connecting) {
        abortConnect("connect cancelled by disconnect");
      } else {
        closeWith("disconnect");
      }
    });
  }

  bool isConnected() const { return connected_; }
  std::int32_t myUserId() const { return userId_; }

  // Encodes on the caller's thread, so a message over the limits is refused at once. True means
  // only that the bytes were handed to the I/O thread: enqueue still drops them if the connection
  // ends first.
  bool send(const proto::Message& message) {
    if (!connected_) return false;
    auto bytes = proto::encodeMessage(message, options_.limits);
    if (!bytes) {
      Log::error("NetClient: cannot send \"" + std::string(proto::messageTypeName(message)) +
                 "\": " + bytes.error().message);
      return false;
    }
    auto shared = std::make_shared<proto::Bytes>(std::move(bytes).value());
    asio::post(io_, [this, shared] { enqueue(shared); });
    return true;
  }

  // Empties the queue under the lock, so an event goes to whichever of takeEvents() and
  // processEvents() asks first.
  std::vector<NetEvent> takeEvents() {
    std::lock_guard lock(eventsMutex_);
    std::vector<NetEvent> out(std::make_move_iterator(events_.begin()),
                              std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
  }

 private:
  enum class State { Idle, Connecting, Open };

  // Everything below runs on the I/O thread only.

  void startConnect(const std::string& host, std::uint16_t port) {
    if (state_ != State::Idle) {
      Log::warning("NetClient: connect ignored, a connection is already " +
                   std::string(state_ == State::Open ? "open" : "being made"));
      return;
    }
    state_ = State::Connecting;
    // Every completion handler captures this number and gives up once generation_ has moved on.
    // For example, attempt 1 is aborted, which makes it 2, and the next connect makes it 3, so a
    // late result carrying 1 is ignored.
    const std::uint64_t generation = ++generation_;
    userId_ = -1;
    socket_ = std::make_unique<tcp::socket>(io_);
    // A new decoder, so that part of a frame left from the previous connection cannot mix with the
    // new stream.
    decoder_ = proto::FrameDecoder(options_.limits);
    sendQueue_.clear();
    pendingBytes_ = 0;
    writing_ = false;

    // One deadline covers both resolving the name and connecting.
    timer_.expires_after(options_.connectTimeout);
    timer_.async_wait([this, generation](const boost::system::error_code& ec) {
      // A cancelled wait arrives with ec set. The state check covers an expiry already queued when
      // the connection opened, since opening does not change generation_.
      if (ec || generation != generation_ || state_ != State::Connecting) return;
      abortConnect("connection timed out");
    });
    resolver_.async_resolve(host, std::to_string(port),
                            [this, generation](const boost::system::error_code& ec,
                                               tcp::resolver::results_type results) {
                              if (generation != generation_) return;
                              if (ec) {
                                abortConnect("cannot resolve host: " + ec.message());
                                return;
                              }
                              asio::async_connect(
                                  *socket_, results,
                                  [this, generation](const boost::system::error_code& connectError,
                                                     const tcp::endpoint&) {
                                    if (generation != generation_) return;
                                    if (connectError) {
                                      abortConnect(connectError.message());
                                      return;
                                    }
                                    timer_.cancel();
                                    boost::system::error_code ignored;
                                    // Turns off Nagle's algorithm, so small messages are not held
                                    // back to be merged; a failure here does not matter to the
                                    // connection.
                                    socket_->set_option(tcp::no_delay(true), ignored);
                                    state_ = State::Open;
                                    // Set before the event is queued, so the onConnection handler
                                    // can already send.
                                    connected_ = true;
                                    push(ConnectionEvent{true, {}});
                                    startRead(generation);
                                  });
                            });
  }

  // Ends an attempt that has not opened yet. The state check makes a second call do nothing, so
  // one attempt reports failure once.
  void abortConnect(const std::string& message) {
    if (state_ != State::Connecting) return;
    ++generation_;  // late completions of this attempt are ignored
    state_ = State::Idle;
    connected_ = false;
    timer_.cancel();
    resolver_.cancel();
    closeSocket();
    push(ConnectionEvent{false, message});
  }

  // Takes an open connection back to Idle, whatever ended it. The state check keeps this to one
  // ConnectionLostEvent per connection, and the new generation silences the read and write still
  // under way.
  void closeWith(const std::string& reason) {
    if (state_ != State::Open) return;
    ++generation_;
    state_ = State::Idle;
    connected_ = false;
    closeSocket();
    sendQueue_.clear();
    pendingBytes_ = 0;
    writing_ = false;
    // The exact text "disconnect" marks a close the caller asked for, which is not logged as a
    // loss.
    if (reason != "disconnect") Log::warning("NetClient: connection lost: " + reason);
    push(ConnectionLostEvent{reason});
  }

  void closeSocket() {
    if (!socket_) return;
    boost::system::error_code ignored;
    socket_->shutdown(tcp::socket::shutdown_both, ignored);
    socket_->close(ignored);
  }

  // Keeps one read outstanding: the completion handler starts the next one only after the frames
  // of this one are handled, because readBuffer_ is reused. An error, bad data or a changed
  // generation ends the chain.
  void startRead(std::uint64_t generation) {
    socket_->async_read_some(
        asio::buffer(readBuffer_),
        [this, generation](const boost::system::error_code& ec, std::size_t n) {
          if (generation != generation_) return;
          if (ec) {
            closeWith(ec == asio::error::eof ? "connection closed by the server" : ec.message());
            return;
          }
          if (!decoder_.feed(std::span<const std::uint8_t>(readBuffer_.data(), n))) {
            closeWith("malformed frame from the server: " + decoder_.error()->message);
            return;
          }
          // TCP keeps no message borders, so one read may complete several frames or none.
          while (auto payload = decoder_.next()) {
            auto message = proto::decodeMessage(*payload, options_.limits);
            if (!message) {
              closeWith("malformed message from the server: " + message.error().message);
              return;
            }
            handle(std::move(message).value());
            if (generation != generation_) return;  // the message closed the connection
          }
          startRead(generation);
        });
  }

  void handle(proto::Message message) {
    std::visit(Overloaded{
                   [this](proto::LoginResult& m) {
                     // Stored before the event is queued, so myUserId() is up to date when the
                     // onLogin handler runs. A refused login leaves the value as it was.
                     if (m.ok) userId_ = m.userId;
                     push(LoginEvent{m.ok, m.userId, std::move(m.error)});
                   },
                   [this](proto::ExtensionResponse& m) {
                     push(ExtensionResponseEvent{std::move(m.cmd), std::move(m.params)});
                   },
                   [this](proto::PrivateMessage& m) {
                     push(PrivateMessageEvent{m.senderId, std::move(m.message), std::move(m.data)});
                   },
                   [this](proto::ServerError& m) {
                     // A closing error reaches the owner as a ConnectionLostEvent only; any other
                     // becomes a ServerErrorEvent and the connection stays open.
                     if (m.closing) {
                       closeWith("kicked by the server: " + m.reason);
                     } else {
                       Log::warning("NetClient: server refused a request: " + m.reason);
                       push(ServerErrorEvent{std::move(m.reason)});
                     }
                   },
                   [this](auto& m) {
                     // The generic lambda takes the message types not named above, since an exact
                     // non-template match wins over it. A client does not expect them, so they end
                     // the connection.
                     closeWith("unexpected \"" +
                               std::string(proto::messageTypeName(proto::Message(m))) +
                               "\" message from the server");
                   },
               },
               message);
  }

  void enqueue(const std::shared_ptr<proto::Bytes>& bytes) {
    if (state_ != State::Open) return;  // lost meanwhile: dropped like any send while closed
    pendingBytes_ += bytes->size();
    // Bytes being written still count until their write completes. With the default limit of
    // 8388608, 8388000 pending plus 608 is accepted, while 609 more closes the connection.
    if (pendingBytes_ > options_.maxPendingSendBytes) {
      closeWith("send queue overflow: the server is not reading");
      return;
    }
    sendQueue_.push_back(bytes);
    // While a write is under way its completion handler picks up the new entry.
    if (!writing_) writeNext(generation_);
  }

  // Needs a non-empty queue and no other write under way, because overlapping async_write calls
  // could interleave their bytes on the stream. The front entry stays queued until its write
  // completes; the handler then pops it and starts the next.
  void writeNext(std::uint64_t generation) {
    writing_ = true;
    // The handler holds its own reference, as closeWith may clear sendQueue_ while the write still
    // uses the buffer.
    auto bytes = sendQueue_.front();
    asio::async_write(*socket_, asio::buffer(*bytes),
                      [this, generation, bytes](const boost::system::error_code& ec, std::size_t) {
                        if (generation != generation_) return;
                        if (ec) {
                          closeWith(ec.message());
                          return;
                        }
                        pendingBytes_ -= bytes->size();
                        sendQueue_.pop_front();
                        if (sendQueue_.empty()) {
                          writing_ = false;
                        } else {
                          writeNext(generation);
                        }
                      });
  }

  void push(NetEvent event) {
    std::lock_guard lock(eventsMutex_);
    events_.push_back(std::move(event));
  }

  Options options_;
  // Declared before work_, resolver_, timer_ and socket_, which are built on it and so must be
  // destroyed first.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::resolver resolver_;
  asio::steady_timer timer_;
  std::unique_ptr<tcp::socket> socket_;
  proto::FrameDecoder decoder_;
  std::array<std::uint8_t, kReadChunk> readBuffer_{};
  std::deque<std::shared_ptr<proto::Bytes>> sendQueue_;
  std::size_t pendingBytes_ = 0;
  bool writing_ = false;
  State state_ = State::Idle;
  std::uint64_t generation_ = 0;

  std::atomic<bool> connected_{false};
  std::atomic<std::int32_t> userId_{-1};
  std::mutex eventsMutex_;
  std::deque<NetEvent> events_;
  std::thread thread_;  // last: starts after everything it uses exists
};

NetClient::NetClient() : NetClient(Options{}) {}
NetClient::NetClient(Options options) : impl_(std::make_unique<Impl>(options)) {}
NetClient::~NetClient() = default;

void NetClient::setHandlers(Handlers handlers) {
  handlers_ = std::move(handlers);
}
void NetClient::clearHandlers() {
  handlers_ = Handlers{};
}

void NetClient::connect(const std::string& host, std::uint16_t port) {
  impl_->connect(host, port);
}
void NetClient::disconnect() {
  impl_->disconnect();
}
bool NetClient::isConnected() const {
  return impl_->isConnected();
}
std::int32_t NetClient::myUserId() const {
  return impl_->myUserId();
}

bool NetClient::login(const std::string& userName, const std::string& password,
                      const std::string& zone, const proto::Object& params) {
  return impl_->send(proto::LoginRequest{userName, password, zone, params});
}
bool NetClient::extensionRequest(const std::string& cmd, const proto::Object& params) {
  return impl_->send(proto::ExtensionRequest{cmd, params});
}
bool NetClient::privateMessage(std::int32_t toUserId, const std::string& message,
                               const proto::Object& data) {
  return impl_->send(proto::PrivateMessageSend{toUserId, message, data});
}
// Only sends the message; the connection is not closed from this side.
bool NetClient::logout() {
  return impl_->send(proto::Logout{});
}

std::vector<NetEvent> NetClient::takeEvents() {
  return impl_->takeEvents();
}

// Works on a batch taken at the start, so events queued while handlers run wait for the next call.
// Events without a handler are dropped but still counted. A handler must not destroy this client,
// since the loop goes on reading handlers_.
std::size_t NetClient::processEvents() {
  std::vector<NetEvent> events = impl_->takeEvents();
  for (const NetEvent& event : events) {
    // Each handler is copied before the call, so a handler may replace the handlers.
    std::visit(Overloaded{
                   [this](const ConnectionEvent& e) {
                     if (auto h = handlers_.onConnection) h(e);
                   },
                   [this](const ConnectionLostEvent& e) {
                     if (auto h = handlers_.onConnectionLost) h(e);
                   },
                   [this](const LoginEvent& e) {
                     if (auto h = handlers_.onLogin) h(e);
                   },
                   [this](const ExtensionResponseEvent& e) {
                     if (auto h = handlers_.onExtensionResponse) h(e);
                   },
                   [this](const PrivateMessageEvent& e) {
                     if (auto h = handlers_.onPrivateMessage) h(e);
                   },
                   [this](const ServerErrorEvent& e) {
                     if (auto h = handlers_.onServerError) h(e);
                   },
               },
               event);
  }
  return events.size();
}

}  // namespace qv::net
