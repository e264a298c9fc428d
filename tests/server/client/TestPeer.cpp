/*
 * Plays the server's side of a TCP connection on loopback, holding one connection at a time. The
 * constructor starts listening; accept() then takes a client and gives it a new frame decoder,
 * through which receive() turns socket bytes into messages. The send calls write straight to the
 * same connection. A descriptor of -1 means not open, which lets both close functions run twice,
 * as they may when the destructor follows an explicit close.
 */
#include "TestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

namespace qv::net::testing {

namespace {
constexpr int kWaitMs = 5000;

// A hang-up or socket error also makes poll() return 1; the recv() or accept() that follows then
// reports it.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMs) > 0;
}
}  // namespace

TestPeer::TestPeer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  assert(listenFd_ >= 0);
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname() reads back below.
  addr.sin_port = 0;
  [[maybe_unused]] int rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  assert(rc == 0);
  rc = ::listen(listenFd_, 8);
  assert(rc == 0);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

TestPeer::~TestPeer() {
  closeConnection();
  stopListening();
}

bool TestPeer::accept() {
  closeConnection();
  if (listenFd_ < 0 || !readable(listenFd_)) return false;
  connFd_ = ::accept(listenFd_, nullptr, nullptr);
  // Bytes left from the previous client must not be joined to this one's first frame.
  decoder_ = proto::FrameDecoder();
  return connFd_ >= 0;
}

std::optional<proto::Message> TestPeer::receive() {
  while (true) {
    // One recv() can bring several frames, so the decoder is emptied before the socket is waited
    // on.
    if (auto payload = decoder_.next()) {
      auto message = proto::decodeMessage(*payload);
      if (!message) return std::nullopt;
      return std::move(message).value();
    }
    if (connFd_ < 0 || decoder_.failed() || !readable(connFd_)) return std::nullopt;
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(connFd_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

bool TestPeer::waitForClose() {
  while (connFd_ >= 0 && readable(connFd_)) {
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(connFd_, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    // A reset counts as a close too: TCP sends one when a client closes with data still unread.
    if (n < 0) return errno == ECONNRESET;
  }
  return false;
}

bool TestPeer::sendRaw(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(connFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool TestPeer::send(const proto::Message& message) {
  auto bytes = proto::encodeMessage(message);
  return bytes && sendRaw(*bytes);
}

void TestPeer::closeConnection() {
  if (connFd_ >= 0) ::close(connFd_);
  connFd_ = -1;
}

void TestPeer::stopListening() {
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

}  // namespace qv::net::testing
