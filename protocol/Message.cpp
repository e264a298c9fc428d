/*
 * Converts between typed messages and the frames that carry them. Going out, a Message becomes an
 * Object with a "type" entry plus its fields, then a length-prefixed frame. Coming in, a payload
 * already stripped of its header is decoded to an Object, and "type" picks the struct to fill. The
 * writing and reading halves must agree on each field's key and kind, so a change to one needs the
 * same change in the other. The functions keep no state between calls.
 */
#include "protocol/Message.h"

#include <string>

namespace qv::proto {

namespace {

constexpr const char* kType = "type";

// Merges the lambdas into one visitor whose call operators overload each other. The visitors here
// have no catch-all, so a Message alternative without a matching lambda fails to compile.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Keeps the cause's text but replaces its code, so a bad field is reported as BadMessage whatever
// the Object getter returned.
Error badMessage(std::string_view type, const Error& cause) {
  return Error{ErrorCode::BadMessage, "\"" + std::string(type) + "\" message: " + cause.message};
}

}  // namespace

std::string_view messageTypeName(const Message& message) {
  return std::visit(Overloaded{
                        [](const LoginRequest&) { return messageType::kLogin; },
                        [](const LoginResult&) { return messageType::kLoginResult; },
                        [](const ExtensionRequest&) { return messageType::kExtensionRequest; },
                        [](const ExtensionResponse&) { return messageType::kExtensionResponse; },
                        [](const PrivateMessageSend&) { return messageType::kPrivateMessageSend; },
                        [](const PrivateMessage&) { return messageType::kPrivateMessage; },
                        [](const Logout&) { return messageType::kLogout; },
                        [](const ServerError&) { return messageType::kError; },
                    },
                    message);
}

Object messageToObject(const Message& message) {
  Object out;
  // Keys are unique within an object, so no message may use "type" for a field of its own. Keys
  // inside "params" or "data" can't clash with it, since those are nested objects.
  out.putString(kType, std::string(messageTypeName(message)));
  std::visit(Overloaded{
                 [&](const LoginRequest& m) {
                   out.putString("user", m.userName);
                   out.putString("password", m.password);
                   out.putString("zone", m.zone);
                   out.putObject("params", m.params);
                 },
                 [&](const LoginResult& m) {
                   out.putBool("ok", m.ok);
                   out.putInt("user_id", m.userId);
                   // Written even when ok is true, because messageFromObject requires the key in
                   // both cases.
                   out.putString("error", m.error);
                 },
                 [&](const ExtensionRequest& m) {
                   out.putString("cmd", m.cmd);
                   out.putObject("params", m.params);
                 },
                 [&](const ExtensionResponse& m) {
                   out.putString("cmd", m.cmd);
                   out.putObject("params", m.params);
                 },
                 [&](const PrivateMessageSend& m) {
                   out.putInt("to", m.toUserId);
                   out.putString("message", m.message);
                   out.putObject("data", m.data);
                 },
                 [&](const PrivateMessage& m) {
                   out.putInt("sender", m.senderId);
                   out.putString("message", m.message);
                   out.putObject("data", m.data);
                 },
                 [&](const Logout&) {},
                 [&](const ServerError& m) {
                   out.putString("reason", m.reason);
                   out.putBool("closing", m.closing);
                 },
             },
             message);
  return out;
}

Result<Message> messageFromObject(const Object& object) {
  auto type = object.tryGetString(kType);
  if (!type) return Error{ErrorCode::BadMessage, "message without a type: " + type.error().message};
  const std::string& t = *type;

  // Reads every field, remembering the first failure.
  std::optional<Error> first;
  // A failed read yields a default value so that the remaining reads can go on. If "password" and
  // "zone" are both missing, the error names "password", the first one read.
  auto check = [&]<typename T>(Result<T> result) -> T {
    if (result) return std::move(result).value();
    if (!first) first = result.error();
    return T{};
  };

  Message out;
  if (t == messageType::kLogin) {
    LoginRequest m;
    m.userName = check(object.tryGetString("user"));
    m.password = check(object.tryGetString("password"));
    m.zone = check(object.tryGetString("zone"));
    m.params = check(object.tryGetObject("params"));
    out = std::move(m);
  } else if (t == messageType::kLoginResult) {
    LoginResult m;
    m.ok = check(object.tryGetBool("ok"));
    m.userId = check(object.tryGetInt("user_id"));
    m.error = check(object.tryGetString("error"));
    out = std::move(m);
  } else if (t == messageType::kExtensionRequest) {
    ExtensionRequest m;
    m.cmd = check(object.tryGetString("cmd"));
    m.params = check(object.tryGetObject("params"));
    out = std::move(m);
  } else if (t == messageType::kExtensionResponse) {
    ExtensionResponse m;
    m.cmd = check(object.tryGetString("cmd"));
    m.params = check(object.tryGetObject("params"));
    out = std::move(m);
  } else if (t == messageType::kPrivateMessageSend) {
    PrivateMessageSend m;
    m.toUserId = check(object.tryGetInt("to"));
    m.message = check(object.tryGetString("message"));
    m.data = check(object.tryGetObject("data"));
    out = std::move(m);
  } else if (t == messageType::kPrivateMessage) {
    PrivateMessage m;
    m.senderId = check(object.tryGetInt("sender"));
    m.message = check(object.tryGetString("message"));
    m.data = check(object.tryGetObject("data"));
    out = std::move(m);
  } else if (t == messageType::kLogout) {
    out = Logout{};
  } else if (t == messageType::kError) {
    ServerError m;
    m.reason = check(object.tryGetString("reason"));
    m.closing = check(object.tryGetBool("closing"));
    out = std::move(m);
  } else {
    // Unlike the if chain above, nothing at compile time catches a message type that has no branch
    // here; it ends up as this error.
    return Error{ErrorCode::BadMessage, "unknown message type \"" + t + "\""};
  }
  // Must come before out is returned: after a failed read, out holds default values in place of
  // real ones. Keys that no branch asks for are ignored.
  if (first) return badMessage(t, *first);
  return out;
}

Result<Bytes> encodeMessage(const Message& message, const Limits& limits) {
  // The result includes the 4-byte length header, so a 10-byte payload gives 14 bytes.
  return encodeFrame(messageToObject(message), limits);
}

// Takes what FrameDecoder::next() returns, not the output of encodeMessage: a header left in place
// would be read as the object's entry count.
Result<Message> decodeMessage(ByteView payload, const Limits& limits) {
  auto object = decodeObject(payload, limits);
  // Codec errors keep their own code, such as TrailingData, while failures in the message's fields
  // arrive as BadMessage.
  if (!object) return object.error();
  return messageFromObject(*object);
}

}  // namespace qv::proto
