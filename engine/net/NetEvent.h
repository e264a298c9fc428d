#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "protocol/Object.h"

namespace qv::net {

// Events of the game-server connection, queued by the I/O thread and delivered on the main
// thread by NetClient::processEvents.

// The outcome of connect(): success, or why it failed.
struct ConnectionEvent {
  bool success = false;
  std::string errorMessage;
};

// An open connection ended (server gone, network error, malformed data, kick, disconnect()).
// Exactly one per connection that was open.
struct ConnectionLostEvent {
  std::string reason;
};

// The server's answer to login().
struct LoginEvent {
  bool success = false;
  std::int32_t userId = 0;
  std::string errorMessage;
};

struct ExtensionResponseEvent {
  std::string cmd;
  proto::Object params;
};

struct PrivateMessageEvent {
  std::int32_t senderId = 0;
  std::string message;
  proto::Object data;
};

// A request the server refused without closing the connection.
struct ServerErrorEvent {
  std::string reason;
};

using NetEvent = std::variant<ConnectionEvent, ConnectionLostEvent, LoginEvent,
                              ExtensionResponseEvent, PrivateMessageEvent, ServerErrorEvent>;

}  // namespace qv::net
