#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace qv::server::test {

// A small blocking client over the game protocol's framing, on a real TCP socket.
class TestClient {
 public:
  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // `from`: the local address to connect from (any of 127.0.0.0/8 reaches the server), so that
  // tests can speak for several addresses.
  bool connect(std::uint16_t port, const char* from = nullptr);
  void close();

  bool send(const proto::Message& message);
  bool sendRaw(const std::vector<std::uint8_t>& bytes);
  // The next message, or nothing when none arrives within timeoutMs or the server closed.
  std::optional<proto::Message> receive(int timeoutMs = 3000);
  // True when the server closed the connection (reads end) within timeoutMs.
  bool closedByServer(int timeoutMs = 3000);

  // Logs in and collects every message up to and including "LoginOk" (or a refusal).
  std::vector<proto::Message> login(const std::string& userName, bool getDataConfig = false,
                                    const std::string& zone = "Quorvent");
  // Sends a command and waits for its answer under the same name; nothing on timeout.
  // A protocol error from the server ends the wait too and is returned in `error`.
  std::optional<proto::Object> request(const std::string& cmd, const proto::Object& params,
                                       std::string* error = nullptr, int timeoutMs = 3000);
  bool sendCommand(const std::string& cmd, const proto::Object& params);

  std::int32_t userId() const { return userId_; }

 private:
  int fd_ = -1;
  proto::FrameDecoder decoder_;
  std::int32_t userId_ = 0;
  bool eof_ = false;
};

// The LoginOk object among a login's messages.
std::optional<proto::Object> findLoginOk(const std::vector<proto::Message>& messages);

}  // namespace qv::server::test
