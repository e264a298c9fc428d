#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/Codec.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace qv::net::testing {

// A plain TCP listener on 127.0.0.1 that speaks the frame format byte by byte, for the cases
// the real server never produces (malformed frames, kicks mid-stream, abrupt closes). Blocking
// POSIX sockets; every wait is bounded so a broken client fails the test instead of hanging.
class TestPeer {
 public:
  TestPeer();  // listens on a free port
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  std::uint16_t port() const { return port_; }
  // Accepts the next connection (closing the previous one). False on timeout.
  bool accept();
  // The next message the client sent, nullopt on timeout, close or malformed data.
  std::optional<proto::Message> receive();
  // True when the client closed its side (EOF) within the wait.
  bool waitForClose();
  bool sendRaw(const std::vector<std::uint8_t>& bytes);
  bool send(const proto::Message& message);
  // Closes the accepted connection.
  void closeConnection();
  // Stops listening, so a new connect is refused.
  void stopListening();

 private:
  int listenFd_ = -1;
  int connFd_ = -1;
  std::uint16_t port_ = 0;
  proto::FrameDecoder decoder_;
};

}  // namespace qv::net::testing
