/*
 * Keeps waiting players in an arrival-ordered list, with one index by rating and one by user
 * pointing into it, and pairs players of close rating. The three containers hold the same players:
 * `add` fills them all and removals go through `erase`. List iterators stay valid while other
 * entries come and go, so the indexes can store them. `match` and `matchOne` let `partner` choose,
 * then copy both seekers out before erasing them.
 */
#include "server/ArenaQueue.h"

#include <algorithm>
#include <cstdlib>

namespace qv::server {

bool ArenaQueue::add(const ArenaSeeker& seeker) {
  if (contains(seeker.userId)) return false;
  // The rating iterator starts empty because the multimap entry needs the list iterator first; the
  // next line fills it in.
  auto e = arrivals_.insert(arrivals_.end(), Entry{seeker, {}});
  e->rating = byRating_.emplace(seeker.elo, e);
  byUser_.emplace(seeker.userId, e);
  return true;
}

void ArenaQueue::erase(std::list<Entry>::iterator e) {
  // Both indexes go first: their keys are read through `e`, which the list erase destroys.
  byRating_.erase(e->rating);
  byUser_.erase(e->seeker.userId);
  arrivals_.erase(e);
}

bool ArenaQueue::removeUser(std::int64_t userId) {
  auto it = byUser_.find(userId);
  if (it == byUser_.end()) return false;
  erase(it->second);
  return true;
}

bool ArenaQueue::removeConnection(std::int64_t userId, std::int32_t sfsId) {
  auto it = byUser_.find(userId);
  if (it == byUser_.end() || it->second->seeker.sfsId != sfsId) return false;
  erase(it->second);
  return true;
}

std::int32_t ArenaQueue::window(const ArenaSeeker& seeker, std::int64_t now) const {
  // A start time later than `now` counts as no wait. With window 100, growth 10 and maximum 1000,
  // 5 seconds give 150 and 90 or more give 1000.
  const std::int64_t waited = std::max<std::int64_t>(0, now - seeker.since);
  const std::int64_t grown =
      static_cast<std::int64_t>(settings_.ratingWindow) + waited * settings_.ratingWindowGrowth;
  return static_cast<std::int32_t>(std::min<std::int64_t>(grown, settings_.ratingWindowMax));
}

std::list<ArenaQueue::Entry>::iterator ArenaQueue::partner(std::list<Entry>::iterator e,
                                                           std::int64_t now) {
  const std::int32_t elo = e->seeker.elo;
  const std::int64_t reach = window(e->seeker, now);
  auto best = arrivals_.end();
  std::int64_t bestDiff = 0;
  // Skips the ratings too low for `e`; the clamp keeps the narrowing cast in range.
  auto from = byRating_.lower_bound(static_cast<std::int32_t>(
      std::max<std::int64_t>(INT32_MIN, static_cast<std::int64_t>(elo) - reach)));
  for (auto it = from; it != byRating_.end(); ++it) {
    const std::int64_t diff = std::llabs(static_cast<std::int64_t>(it->first) - elo);
    // Ratings ascend, so above `elo` the difference can only grow and no later entry fits.
    if (it->first > elo && diff > reach) break;
    auto other = it->second;
    if (other == e || other->seeker.userId == e->seeker.userId) continue;
    // Both windows must allow the gap: at a difference of 120, a partner whose window is still 100
    // is passed over.
    if (diff > window(other->seeker, now)) continue;
    const bool closer = best == arrivals_.end() || diff < bestDiff ||
                        (diff == bestDiff && other->seeker.since < best->seeker.since);
    if (closer) {
      best = other;
      bestDiff = diff;
    }
  }
  return best;
}

std::vector<ArenaQueue::Pair> ArenaQueue::match(std::int64_t now) {
  std::vector<Pair> pairs;
  for (auto e = arrivals_.begin(); e != arrivals_.end();) {
    auto other = partner(e, now);
    if (other == arrivals_.end()) {
      ++e;
      continue;
    }
    pairs.emplace_back(e->seeker, other->seeker);
    // Pairing is symmetric, so no earlier entry could take `e`: `other` comes later, and may be
    // the very next entry.
    auto next = std::next(e);
    if (next == other) ++next;
    erase(other);
    erase(e);
    e = next;
  }
  return pairs;
}

std::vector<ArenaQueue::Pair> ArenaQueue::matchOne(std::int64_t userId, std::int64_t now) {
  auto it = byUser_.find(userId);
  if (it == byUser_.end()) return {};
  auto e = it->second;
  auto other = partner(e, now);
  if (other == arrivals_.end()) return {};
  // The newest seeker arrived last: the partner waited longer.
  Pair pair{other->seeker, e->seeker};
  erase(other);
  erase(e);
  return {pair};
}

}  // namespace qv::server
