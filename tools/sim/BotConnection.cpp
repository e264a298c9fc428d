/*
 * Carries protocol messages over one blocking TCP socket. connect() opens it, send() writes one
 * whole encoded frame, and receive() feeds arriving bytes to the frame decoder until a complete
 * payload comes out. Both directions share eof_: once a transfer fails, the peer closes or a frame
 * is bad, connected() is false, though the descriptor stays open until close() or the next
 * connect().
 */
#include "tools/sim/BotConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qv::sim {

BotConnection::~BotConnection() {
  close();
}

bool BotConnection::connect(const std::string& host, std::uint16_t port, std::string* error) {
  // The address loop below runs only while fd_ is negative, so an old socket has to go first.
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    if (error) *error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
    return false;
  }
  std::string why = "no address";
  // Tries the resolved addresses in order and stops at the first that accepts; `why` keeps the
  // latest connect error.
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd_ < 0) continue;
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      why = std::strerror(errno);
      ::close(fd_);
      fd_ = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    if (error) *error = "cannot connect to " + host + ":" + service + ": " + why;
    return false;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Half a frame left from the previous stream would corrupt the new one.
  decoder_ = proto::FrameDecoder();
  eof_ = false;
  error_.clear();
  return true;
}

void BotConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool BotConnection::send(const proto::Message& message) {
  if (!connected()) return false;
  auto frame = proto::encodeMessage(message);
  if (!frame) {
    // Nothing has been written yet, so the connection stays usable.
    error_ = "cannot encode: " + frame.error().message;
    return false;
  }
  const auto& bytes = frame.value();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may take only part of the frame; MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<proto::Message> BotConnection::receive(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Frames already buffered are handed out first, one per call, even after eof_ is set.
    if (auto payload = decoder_.next()) {
      auto message = proto::decodeMessage(*payload);
      if (!message) {
        error_ = "undecodable message: " + message.error().message;
        eof_ = true;
        return std::nullopt;
      }
      return std::move(message.value());
    }
    if (decoder_.failed()) {
      error_ = "broken framing from the server";
      eof_ = true;
    }
    if (!connected()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd_, POLLIN, 0};
    // Clamped because poll() waits forever on a negative time-out.
    const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    std::uint8_t buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof_ = true;
      continue;
    }
    decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace qv::sim
