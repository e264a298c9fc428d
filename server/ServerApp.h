#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/ServerSettings.h"

namespace qv::server {

// The whole server in one process: the game listener, the content server and the store, all on
// one I/O thread. Answers that follow a change are sent only after the change is committed; the
// commands of one turn of the event loop share one transaction.
class ServerApp {
 public:
  using Clock = std::function<std::int64_t()>;  // server time in seconds; system clock by default

  explicit ServerApp(ServerSettings settings, Clock clock = {});
  ~ServerApp();
  ServerApp(const ServerApp&) = delete;
  ServerApp& operator=(const ServerApp&) = delete;

  // Opens the store (seeding it on first start) and binds both ports. "" on success.
  std::string open();
  std::uint16_t gamePort() const;
  std::uint16_t httpPort() const;

  // Serves on the calling thread until stop() (or SIGINT/SIGTERM when handleSignals).
  void run(bool handleSignals = false);
  // Serves on a background thread; the destructor stops and joins it.
  void start();
  // Thread-safe: commits what is pending, closes every connection and ends run().
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::server
