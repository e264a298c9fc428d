/*
 * Settles a match from the two players' claims alone, and gives no outcome until both are in.
 */
#include "server/ReportReferee.h"

namespace qv::server {

std::optional<ArenaOutcome> ReportReferee::outcome(
    const std::array<std::optional<ArenaClaim>, 2>& claims) const {
  if (!claims[0] || !claims[1]) return std::nullopt;
  const ArenaClaim& a = *claims[0];
  const ArenaClaim& b = *claims[1];
  // The claims mirror each other: if side 0 reports itself alive and its opponent dead, side 1
  // must report the reverse.
  if (a.playerDie != b.opponentDie || a.opponentDie != b.playerDie) return ArenaOutcome::NoContest;
  if (a.playerDie && a.opponentDie) return ArenaOutcome::Draw;
  if (a.opponentDie) return ArenaOutcome::Side0Won;
  if (a.playerDie) return ArenaOutcome::Side1Won;
  return ArenaOutcome::NoContest;
}

}  // namespace qv::server
