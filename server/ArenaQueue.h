#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/ArenaSettings.h"

namespace qv::server {

// A player waiting for an arena match.
struct ArenaSeeker {
  std::int32_t sfsId = 0;   // the connection that searched
  std::int64_t userId = 0;  // the profile
  std::int32_t elo = 0;
  std::int64_t since = 0;  // server time (s) of the search
};

// The arena's waiting players, paired by rating. Two players are paired when their ratings differ
// by no more than the window of each; a window widens with the player's waiting time. The oldest
// waiter is served first and takes the closest rating (the older of two equally close). One
// entry per profile: an account is never paired with itself.
class ArenaQueue {
 public:
  using Pair = std::pair<ArenaSeeker, ArenaSeeker>;  // first: the one who waited longer

  explicit ArenaQueue(const ArenaSettings& settings) : settings_(settings) {}

  // False when the profile is already waiting (it is not queued twice).
  bool add(const ArenaSeeker& seeker);
  bool contains(std::int64_t userId) const { return byUser_.count(userId) != 0; }
  // Takes the profile out; false when it was not waiting.
  bool removeUser(std::int64_t userId);
  // Takes the profile out if it searched from this connection.
  bool removeConnection(std::int64_t userId, std::int32_t sfsId);
  std::size_t size() const { return byUser_.size(); }

  // The rating difference a seeker accepts at `now`.
  std::int32_t window(const ArenaSeeker& seeker, std::int64_t now) const;
  // Pairs everyone who can be paired at `now`, taking them out of the queue.
  std::vector<Pair> match(std::int64_t now);
  // Pairs the seeker just added if it can be paired at `now` (a new search need not wait for the
  // next pass).
  std::vector<Pair> matchOne(std::int64_t userId, std::int64_t now);

 private:
  struct Entry;
  using ByRating = std::multimap<std::int32_t, std::list<Entry>::iterator>;
  struct Entry {
    ArenaSeeker seeker;
    ByRating::iterator rating;
  };

  // The best partner of `e` in the queue, or end().
  std::list<Entry>::iterator partner(std::list<Entry>::iterator e, std::int64_t now);
  void erase(std::list<Entry>::iterator e);

  const ArenaSettings& settings_;
  std::list<Entry> arrivals_;  // oldest first
  ByRating byRating_;
  std::unordered_map<std::int64_t, std::list<Entry>::iterator> byUser_;
};

}  // namespace qv::server
