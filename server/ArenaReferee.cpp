/*
 * Turns a match outcome into log text and into the claim each side would report for it.
 */
#include "server/ArenaReferee.h"

namespace qv::server {

const char* arenaOutcomeName(ArenaOutcome outcome) {
  switch (outcome) {
    case ArenaOutcome::Side0Won:
      return "side 0 won";
    case ArenaOutcome::Side1Won:
      return "side 1 won";
    case ArenaOutcome::Draw:
      return "draw";
    case ArenaOutcome::NoContest:
      break;
  }
  return "no contest";
}

// A draw fells both sides. Side0Won seen from side 1 gives playerDie true and opponentDie false.
ArenaClaim claimOf(ArenaOutcome outcome, int side) {
  const bool side0Fell = outcome == ArenaOutcome::Side1Won || outcome == ArenaOutcome::Draw;
  const bool side1Fell = outcome == ArenaOutcome::Side0Won || outcome == ArenaOutcome::Draw;
  return side == 0 ? ArenaClaim{side0Fell, side1Fell} : ArenaClaim{side1Fell, side0Fell};
}

}  // namespace qv::server
