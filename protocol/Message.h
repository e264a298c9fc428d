#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/Codec.h"
#include "protocol/Object.h"
#include "protocol/Result.h"

namespace qv::proto {

// The connection-level messages between the client library and the game server. On the wire each
// is one Object in one frame, with the text key "type" naming the message (see README.md).

// client -> server: first message of a connection.
struct LoginRequest {
  std::string userName;
  std::string password;  // empty: the user name is the credential
  std::string zone;
  Object params;
};

// server -> client: the answer to LoginRequest.
struct LoginResult {
  bool ok = false;
  std::int32_t userId = 0;  // the server user id of this connection when ok
  std::string error;        // why the login was refused when not ok
};

// client -> server: a named command.
struct ExtensionRequest {
  std::string cmd;
  Object params;
};

// server -> client: an answer or a push, under a command name.
struct ExtensionResponse {
  std::string cmd;
  Object params;
};

// client -> server: a private message for another connected user.
struct PrivateMessageSend {
  std::int32_t toUserId = 0;
  std::string message;
  Object data;
};

// server -> client: a delivered private message (also the copy sent back to its sender).
struct PrivateMessage {
  std::int32_t senderId = 0;
  std::string message;
  Object data;
};

// client -> server: the client is leaving; the server closes the connection.
struct Logout {};

// server -> client: a refused request (closing == false) or a kick, after which the server
// closes the connection (closing == true).
struct ServerError {
  std::string reason;
  bool closing = false;
};

using Message = std::variant<LoginRequest, LoginResult, ExtensionRequest, ExtensionResponse,
                             PrivateMessageSend, PrivateMessage, Logout, ServerError>;

// The "type" texts.
namespace messageType {
inline constexpr std::string_view kLogin = "login";
inline constexpr std::string_view kLoginResult = "login_result";
inline constexpr std::string_view kExtensionRequest = "ext_request";
inline constexpr std::string_view kExtensionResponse = "ext_response";
inline constexpr std::string_view kPrivateMessageSend = "pm_send";
inline constexpr std::string_view kPrivateMessage = "pm";
inline constexpr std::string_view kLogout = "logout";
inline constexpr std::string_view kError = "error";
}  // namespace messageType

// The name of the message's "type".
std::string_view messageTypeName(const Message& message);

Object messageToObject(const Message& message);
// BadMessage when "type" is missing or unknown, or a field is missing or has the wrong type.
Result<Message> messageFromObject(const Object& object);

// A whole frame (header + encoded object) for the message.
Result<Bytes> encodeMessage(const Message& message, const Limits& limits = {});
// A frame payload (as popped from FrameDecoder) back to a message.
Result<Message> decodeMessage(ByteView payload, const Limits& limits = {});

}  // namespace qv::proto
