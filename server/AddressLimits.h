#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qv::server {

// Per-address counts for one port (I/O thread only): open connections, held to a cap, and a
// token bucket of new profiles a minute. Addresses are IPv6 bytes (IPv4 as mapped addresses).
class AddressLimits {
 public:
  using Key = std::array<unsigned char, 16>;
  using Clock = std::chrono::steady_clock;

  // profilesPerMinute 0: no limit on new profiles.
  AddressLimits(std::size_t maxConnections, double profilesPerMinute = 0);

  // Counts a connection from `address`, unless it already has the most allowed.
  bool tryConnect(const Key& address);
  void disconnect(const Key& address);
  std::size_t connections(const Key& address) const;

  // Takes one new-profile token (true) or finds none left this minute (false).
  bool takeProfileToken(const Key& address, Clock::time_point now = Clock::now());
  // A token taken for a login that found an existing profile goes back.
  void returnProfileToken(const Key& address);

  // Forgets addresses with no connection and a full bucket, so the table stays small.
  void sweep(Clock::time_point now = Clock::now());
  std::size_t addresses() const { return entries_.size(); }

 private:
  struct Entry {
    std::size_t connections = 0;
    double tokens = 0;
    Clock::time_point refilled;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const;
  };
  void refill(Entry& e, Clock::time_point now) const;

  std::size_t maxConnections_;
  double profilesPerMinute_;
  std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace qv::server
