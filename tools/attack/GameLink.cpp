/*
 * A client connection to the server under test, speaking its framed messages over a non-blocking
 * socket. connect() must succeed before anything is sent, and it resets the decoder and the
 * end-of-stream mark, so a link can be used again. login() and request() send one message and then
 * take messages from receive() until the fitting answer, an error or the deadline. Waiting is done
 * with poll(), which is what gives these calls their time limits.
 */
#include "tools/attack/GameLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qv::attack {

using Clock = std::chrono::steady_clock;

std::string attackerAddress(int index) {
  // 127.0.1.1 .. 127.0.255.254: enough addresses for every campaign.
  int n = index % (255 * 254);
  return "127.0." + std::to_string(1 + n / 254) + "." + std::to_string(1 + n % 254);
}

GameLink::~GameLink() {
  close();
}

std::string GameLink::connect(std::uint16_t port, const std::string& from, int timeoutMs) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return std::string("socket: ") + std::strerror(errno);
  // The local port stays 0, so the kernel picks one and only the source address is fixed.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::string why = std::string("bind ") + from + ": " + std::strerror(errno);
    close();
    return why;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
      errno != EINPROGRESS) {
    std::string why = std::string("connect: ") + std::strerror(errno);
    close();
    return why;
  }
  // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
  pollfd p{fd_, POLLOUT, 0};
  int error = 0;
  socklen_t len = sizeof error;
  if (::poll(&p, 1, timeoutMs) != 1 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 ||
      error != 0) {
    // With no socket error recorded, the wait itself ran out.
    std::string why = error ? std::string("connect: ") + std::strerror(error) : "connect timed out";
    close();
    return why;
  }
  // Small requests leave at once instead of waiting to be merged with later ones, which would
  // distort the pacing.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  decoder_ = proto::FrameDecoder();
  eof_ = false;
  return "";
}

void GameLink::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// False can come after part of a frame has gone out; the stream is then out of step, and the link
// needs a new connect() before further messages.
bool GameLink::send(const proto::Message& message) {
  auto frame = proto::encodeMessage(message);
  if (!frame || fd_ < 0) return false;
  std::size_t sent = 0;
  while (sent < frame->size()) {
    ssize_t n = ::send(fd_, frame->data() + sent, frame->size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // The send buffer is full because the peer reads too slowly. Each such wait has its own 3 s,
    // so a long frame may take longer in all.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 3000) != 1) return false;
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool GameLink::sendCommand(const std::string& cmd, const proto::Object& params) {
  return send(proto::ExtensionRequest{cmd, params});
}

std::optional<proto::Message> GameLink::receive(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Frames already buffered come before the end-of-stream and time checks, so messages that
    // arrived ahead of a close are still delivered.
    if (auto payload = decoder_.next()) {
      auto message = proto::decodeMessage(*payload);
      if (message) return std::move(message.value());
      // A frame that does not decode is skipped, and the next one is tried.
      continue;
    }
    if (eof_ || fd_ < 0) return std::nullopt;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Zero is let through, so receive(0) still polls once and picks up what is already there; a
    // fraction of a millisecond past the deadline rounds to zero.
    if (left.count() < 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    std::uint8_t buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // A read error ends the stream just as an orderly close does; the next pass returns whatever
      // the decoder still holds, then nullopt.
      eof_ = true;
      continue;
    }
    decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

GameLink::Login GameLink::login(const std::string& userName, int timeoutMs) {
  Login out;
  proto::LoginRequest request;
  request.userName = userName;
  request.zone = "Quorvent";
  request.params.putString("fid", "").putString("gid", "").putString("aip", "");
  request.params.putString("divice_model", "attack").putString("divice_name", "attack");
  request.params.putBool("is_get_data_config", false);
  if (!send(request)) {
    out.error = "cannot send the login";
    return out;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto m = receive(static_cast<int>(left.count()));
    if (!m) break;
    if (auto* r = std::get_if<proto::LoginResult>(&*m)) {
      // A positive result does not end the login: the profile comes later, in the LoginOk
      // response.
      if (!r->ok) {
        out.error = r->error;
        return out;
      }
    } else if (auto* e = std::get_if<proto::ServerError>(&*m)) {
      out.error = e->reason;
      return out;
    } else if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) {
      if (ext->cmd == "LoginOk") {
        out.ok = true;
        out.profile = ext->params;
        return out;
      }
    }
  }
  out.error = closed() ? "closed by the server" : "no LoginOk in time";
  return out;
}

// Responses to other commands are dropped while waiting, and any ServerError is taken as the
// answer, so no other request should be outstanding. error may be null.
std::optional<proto::Object> GameLink::request(const std::string& cmd, const proto::Object& params,
                                               std::string* error, int timeoutMs) {
  if (!sendCommand(cmd, params)) {
    if (error) *error = "cannot send " + cmd;
    return std::nullopt;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto m = receive(static_cast<int>(left.count()));
    if (!m) break;
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) {
      if (ext->cmd == cmd) return ext->params;
    } else if (auto* e = std::get_if<proto::ServerError>(&*m)) {
      if (error) *error = e->reason;
      return std::nullopt;
    }
  }
  if (error) *error = closed() ? "closed by the server" : cmd + ": no answer in time";
  return std::nullopt;
}

}  // namespace qv::attack
