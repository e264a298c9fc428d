#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/NetEvent.h"
#include "protocol/Limits.h"
#include "protocol/Object.h"

namespace qv::net {

// Client side of the game-server connection: one TCP connection speaking protocol/ frames,
// driven by its own I/O thread. Every call returns at once; results arrive as events, queued by
// the I/O thread and handed to the handlers on the caller's thread in processEvents(), which the
// owner calls once per frame. Not copyable; the destructor closes the connection and joins the
// thread (no handler runs after that).
class NetClient {
 public:
  struct Options {
    proto::Limits limits;  // for frames in both directions
    std::chrono::milliseconds connectTimeout{10000};
    // Bytes queued for sending before the connection is deemed stuck and closed.
    std::size_t maxPendingSendBytes = 8 * 1024 * 1024;
  };

  struct Handlers {
    std::function<void(const ConnectionEvent&)> onConnection;
    std::function<void(const ConnectionLostEvent&)> onConnectionLost;
    std::function<void(const LoginEvent&)> onLogin;
    std::function<void(const ExtensionResponseEvent&)> onExtensionResponse;
    std::function<void(const PrivateMessageEvent&)> onPrivateMessage;
    std::function<void(const ServerErrorEvent&)> onServerError;
  };

  NetClient();
  explicit NetClient(Options options);
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  void setHandlers(Handlers handlers);
  // Drops every handler; queued events are then discarded by processEvents.
  void clearHandlers();

  // Starts connecting; the answer is a ConnectionEvent. Ignored (logged) while a connection is
  // open or being made. Can be called again after the connection was lost.
  void connect(const std::string& host, std::uint16_t port);
  // Closes the connection; an open connection then reports ConnectionLostEvent "disconnect".
  void disconnect();
  // True from a successful connect until the connection is lost or closed.
  bool isConnected() const;
  // The server user id given by the last successful login on this connection; -1 before.
  std::int32_t myUserId() const;

  // Each returns false (and sends nothing) when not connected or when the message breaks the
  // frame limits.
  bool login(const std::string& userName, const std::string& password, const std::string& zone,
             const proto::Object& params);
  bool extensionRequest(const std::string& cmd, const proto::Object& params);
  bool privateMessage(std::int32_t toUserId, const std::string& message, const proto::Object& data);
  bool logout();

  // Delivers the queued events to the handlers, in order, on the calling thread. Returns how many
  // were delivered. Handlers may call any method of this client.
  std::size_t processEvents();
  // The queued events themselves, for owners that prefer to dispatch on their own.
  std::vector<NetEvent> takeEvents();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  Handlers handlers_;
};

}  // namespace qv::net
