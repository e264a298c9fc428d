#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "tools/attack/Samples.h"

namespace qv::attack {

// A well-behaved player beside the attack, from its own address (127.0.0.1): keeps a game
// connection, pings it and sends a stored command, fetches configs/gameconfig over a fresh
// HTTP connection and logs in afresh on a new connection, each a few times a second. Every
// operation must succeed within `timeoutMs`; its round trips are the campaign's figures.
class Observer {
 public:
  Observer(std::uint16_t gamePort, std::uint16_t httpPort, int timeoutMs = 3000);
  ~Observer();

  // "" when the observer logged in and is running.
  std::string start();
  void stop();

  const Samples& logins() const { return logins_; }
  const Samples& pings() const { return pings_; }
  const Samples& commands() const { return commands_; }
  const Samples& content() const { return content_; }
  Samples all() const;

  // Prints the figures; returns whether the observer had no failure.
  bool report(double goalMs) const;

 private:
  void run();
  bool fetch(std::string& error);

  std::uint16_t gamePort_;
  std::uint16_t httpPort_;
  int timeoutMs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  Samples logins_, pings_, commands_, content_;
};

}  // namespace qv::attack
