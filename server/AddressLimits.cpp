/*
 * Keeps one entry per address with its open connections and a token bucket for new profiles.
 * Either kind of call can create the entry, with a full bucket, and tokens are refilled from
 * elapsed time when one is taken or when sweep runs.
 */
#include "server/AddressLimits.h"

#include <algorithm>
#include <cstring>

namespace qv::server {

std::size_t AddressLimits::Hash::operator()(const Key& k) const {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::memcpy(&a, k.data(), 8);
  std::memcpy(&b, k.data() + 8, 8);
  return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ULL) ^ (b + (a << 6) + (a >> 2)));
}

AddressLimits::AddressLimits(std::size_t maxConnections, double profilesPerMinute)
    : maxConnections_(maxConnections), profilesPerMinute_(profilesPerMinute) {}

// Adds tokens in proportion to the time gone, up to one minute's worth: at 6 a minute, 2 tokens
// become 5 after 30 seconds.
void AddressLimits::refill(Entry& e, Clock::time_point now) const {
  double minutes = std::chrono::duration<double>(now - e.refilled).count() / 60.0;
  e.tokens = std::min(profilesPerMinute_, e.tokens + minutes * profilesPerMinute_);
  e.refilled = now;
}

bool AddressLimits::tryConnect(const Key& address) {
  auto [it, added] = entries_.try_emplace(address);
  if (added) {
    it->second.tokens = profilesPerMinute_;
    it->second.refilled = Clock::now();
  }
  if (it->second.connections >= maxConnections_) return false;
  ++it->second.connections;
  return true;
}

void AddressLimits::disconnect(const Key& address) {
  auto it = entries_.find(address);
  if (it == entries_.end() || it->second.connections == 0) return;
  --it->second.connections;
  // An entry with spent tokens is kept, since erasing it would give the address a full bucket on
  // its next connection; sweep drops it once refilled.
  if (it->second.connections == 0 &&
      (profilesPerMinute_ <= 0 || it->second.tokens >= profilesPerMinute_)) {
    entries_.erase(it);
  }
}

std::size_t AddressLimits::connections(const Key& address) const {
  auto it = entries_.find(address);
  return it == entries_.end() ? 0 : it->second.connections;
}

bool AddressLimits::takeProfileToken(const Key& address, Clock::time_point now) {
  if (profilesPerMinute_ <= 0) return true;
  auto [it, added] = entries_.try_emplace(address);
  Entry& e = it->second;
  if (added) {
    e.tokens = profilesPerMinute_;
    e.refilled = now;
  }
  refill(e, now);
  if (e.tokens < 1.0) return false;
  e.tokens -= 1.0;
  return true;
}

void AddressLimits::returnProfileToken(const Key& address) {
  if (profilesPerMinute_ <= 0) return;
  auto it = entries_.find(address);
  // The cap keeps a returned token from lifting a refilled bucket above its limit.
  if (it != entries_.end()) it->second.tokens = std::min(profilesPerMinute_, it->second.tokens + 1);
}

void AddressLimits::sweep(Clock::time_point now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (profilesPerMinute_ > 0) refill(e, now);
    bool full = profilesPerMinute_ <= 0 || e.tokens >= profilesPerMinute_;
    // erase returns the next valid iterator, so the loop goes on after a removal.
    it = e.connections == 0 && full ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace qv::server
