#pragma once

#include <array>
#include <optional>

#include "server/ArenaStep.h"

namespace qv::server {

// What a player reported when its board ended the game: whose health ran out there.
struct ArenaClaim {
  bool playerDie = false;
  bool opponentDie = false;
  bool operator==(const ArenaClaim&) const = default;
};

// How a match ended. Sides are the match's player indices 0 and 1.
enum class ArenaOutcome { Side0Won, Side1Won, Draw, NoContest };

// Decides a match's result. Every relayed step reaches it in the order both boards apply it, so
// a referee that keeps its own copy of the board (the rules core) replays the match exactly;
// the result it gives is what the server pays.
class ArenaReferee {
 public:
  virtual ~ArenaReferee() = default;
  // A step of `side`'s drag, after the match has accepted it.
  virtual void onStep(int side, const ArenaStep& step) = 0;
  // The outcome once it is known, from what the referee saw and what the players reported.
  virtual std::optional<ArenaOutcome> outcome(
      const std::array<std::optional<ArenaClaim>, 2>& claims) const = 0;
};

}  // namespace qv::server
