#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/ServerSettings.h"

namespace qv::server {

// The whole server in one process: the game listener and the content server on one I/O thread,
// the store on its own thread. Answers that follow a change are sent only after the change is
// committed; the commands of one turn of the store thread share one transaction.
class ServerApp {
 public:
  using Clock = std::function<std::int64_t()>;  // server time in seconds; system clock by default

  // What the limits did since start (and what is open now), for tests and the log.
  struct Counters {
    std::size_t open = 0;         // game connections open now
    std::size_t storeQueued = 0;  // logins and commands waiting for the store now
    std::size_t refusedFull = 0;
    std::size_t refusedAddress = 0;
    std::size_t evicted = 0;
    std::size_t loginTimeouts = 0;
    std::size_t idleTimeouts = 0;
    std::size_t floodKicks = 0;
    std::size_t oversized = 0;  // requests refused by the per-command limits
    std::size_t pauses = 0;     // times a connection stopped being read (back-pressure)
    std::size_t profilesRefused = 0;
  };

  explicit ServerApp(ServerSettings settings, Clock clock = {});
  ~ServerApp();
  ServerApp(const ServerApp&) = delete;
  ServerApp& operator=(const ServerApp&) = delete;

  // Opens the store (seeding it on first start) and binds both ports. "" on success.
  std::string open();
  std::uint16_t gamePort() const;
  std::uint16_t httpPort() const;
  // Game connections served at once: the setting or the descriptor share, whichever is lower.
  std::size_t maxGameConnections() const;
  // Thread-safe while the server runs on its background thread.
  Counters counters();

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
