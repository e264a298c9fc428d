#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"

namespace qv::sim {

// A plain blocking connection to the game server over the protocol's framing, for programs that
// play without the game's client (the arena bots): connect, send a message, wait for the next.
class BotConnection {
 public:
  BotConnection() = default;
  ~BotConnection();
  BotConnection(const BotConnection&) = delete;
  BotConnection& operator=(const BotConnection&) = delete;

  // Connects to HOST:PORT (a name or an address); false with a message.
  bool connect(const std::string& host, std::uint16_t port, std::string* error);
  void close();
  bool connected() const { return fd_ >= 0 && !eof_; }

  bool send(const proto::Message& message);
  // The next message within `timeoutMs` (0: only what has arrived); nothing on a time-out, a
  // closed connection (`connected()` turns false) or a frame that does not decode (`error()`).
  std::optional<proto::Message> receive(int timeoutMs);
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool eof_ = false;
  proto::FrameDecoder decoder_;
  std::string error_;
};

}  // namespace qv::sim
