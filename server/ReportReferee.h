#pragma once

#include "server/ArenaReferee.h"

namespace qv::server {

// The referee of a server without its own copy of the board: the result is what both players
// report when their reports agree (each one's "player_die" is the other's "opponent_die"); the
// steps are only recorded by the match. Reports that disagree, or that say neither side fell,
// give no contest.
class ReportReferee : public ArenaReferee {
 public:
  std::string onStep(int, const ArenaStep&) override { return {}; }
  std::optional<ArenaOutcome> outcome(
      const std::array<std::optional<ArenaClaim>, 2>& claims) const override;
};

}  // namespace qv::server
