/*
 * Plays the part of a game client for the tests: messages are encoded into frames, written to a
 * blocking loopback socket, and read back through a frame decoder. Everything that waits is built
 * on receive(), which drains decoded frames before it touches the socket. login() and request()
 * send one message and then read until the answer they look for, an error or a timeout. The end of
 * the stream is noticed only while reading, and it is remembered until the next connect().
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qv::server::test {

TestClient::~TestClient() {
  close();
}

bool TestClient::connect(std::uint16_t port, const char* from) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  // sin_port stays 0 in the local address, so bind() fixes only the address and the system picks
  // the port.
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      close();
      return false;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close();
    return false;
  }
  // Small frames leave at once instead of being held back to be joined with later ones.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A new decoder drops any partial frame of the previous connection, which would otherwise be
  // joined to the first bytes of this one.
  decoder_ = proto::FrameDecoder();
  eof_ = false;
  return true;
}

void TestClient::close() {
  // Resetting to -1 makes a second close harmless; connect() and the destructor both rely on that.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TestClient::sendRaw(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error return, where SIGPIPE would end the test process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool TestClient::send(const proto::Message& message) {
  auto frame = proto::encodeMessage(message);
  return frame && sendRaw(frame.value());
}

std::optional<proto::Message> TestClient::receive(int timeoutMs) {
  // The deadline is fixed once, so interrupted calls and partial frames do not lengthen the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // One read can bring several frames. Those already buffered are handed out first, even after
    // the server has closed.
    if (auto payload = decoder_.next()) {
      auto message = proto::decodeMessage(*payload);
      if (!message) return std::nullopt;
      return std::move(message.value());
    }
    if (eof_ || fd_ < 0) return std::nullopt;
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    std::uint8_t buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // A read error counts as the end too. The loop goes round once more so that the decoder is
    // asked before the eof_ check gives up.
    if (n <= 0) {
      eof_ = true;
      continue;
    }
    decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
  }
}

bool TestClient::closedByServer(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Only a read can reveal the close, so messages still arriving are read and dropped, in slices
  // of at most 50 ms.
  while (!eof_ && std::chrono::steady_clock::now() < deadline) {
    if (!receive(50)) continue;
  }
  return eof_;
}

std::vector<proto::Message> TestClient::login(const std::string& userName, bool getDataConfig,
                                              const std::string& zone) {
  proto::LoginRequest request;
  request.userName = userName;
  request.zone = zone;
  request.params.putString("fid", "").putString("gid", "").putString("aip", "");
  request.params.putString("divice_model", "test").putString("divice_name", "test");
  request.params.putBool("is_get_data_config", getDataConfig);
  std::vector<proto::Message> out;
  if (!send(request)) return out;
  // The default timeout applies to each message, not to the login as a whole.
  while (auto message = receive()) {
    out.push_back(*message);
    // A refusal ends the login here; a success only records the user id, and reading goes on until
    // "LoginOk".
    if (auto* result = std::get_if<proto::LoginResult>(&*message)) {
      if (!result->ok) break;
      userId_ = result->userId;
    }
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&*message)) {
      if (ext->cmd == "LoginOk") break;
    }
    if (std::holds_alternative<proto::ServerError>(*message)) break;
  }
  return out;
}

bool TestClient::sendCommand(const std::string& cmd, const proto::Object& params) {
  return send(proto::ExtensionRequest{cmd, params});
}

std::optional<proto::Object> TestClient::request(const std::string& cmd,
                                                 const proto::Object& params, std::string* error,
                                                 int timeoutMs) {
  if (!sendCommand(cmd, params)) return std::nullopt;
  // Messages with another name are dropped, and each of them starts the timeout anew.
  while (auto message = receive(timeoutMs)) {
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&*message)) {
      if (ext->cmd == cmd) return ext->params;
    }
    if (auto* err = std::get_if<proto::ServerError>(&*message)) {
      if (error) *error = err->reason;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<proto::Object> findLoginOk(const std::vector<proto::Message>& messages) {
  for (const auto& m : messages) {
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&m)) {
      if (ext->cmd == "LoginOk") return ext->params;
    }
  }
  return std::nullopt;
}

}  // namespace qv::server::test
