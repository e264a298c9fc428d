#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
const char* arenaOutcomeName(ArenaOutcome outcome);
// What `side` reports when its board ends as `outcome` (no contest: nobody fell).
ArenaClaim claimOf(ArenaOutcome outcome, int side);

// A device's hash compared with the referee's own board.
struct ArenaHashCheck {
  enum class Verdict { Agree, Differ, Unknown };
  Verdict verdict = Verdict::Unknown;
  std::uint64_t expected = 0;  // the referee's hash after that move (Agree, Differ)
  std::string why;             // Unknown: why it could not be compared
};

// Decides a match's result. Every relayed step reaches it in the order both boards apply it, so
// a referee that keeps its own copy of the board (the rules core) replays the match exactly;
// the result it gives is what the server pays.
class ArenaReferee {
 public:
  virtual ~ArenaReferee() = default;
  // A step of `side`'s drag that the match has checked (turn, order, limits), before it is
  // recorded and relayed: "" accepts it, else why the referee refuses it (nothing changes).
  virtual std::string onStep(int side, const ArenaStep& step) = 0;
  // The outcome once it is known, from what the referee saw and what the players reported.
  virtual std::optional<ArenaOutcome> outcome(
      const std::array<std::optional<ArenaClaim>, 2>& claims) const = 0;
  // The outcome its own board has decided, whatever the players report (none by default).
  virtual std::optional<ArenaOutcome> decided() const { return std::nullopt; }
  // True when the referee keeps its own board: its result stands whatever the players report.
  virtual bool hasBoard() const { return false; }
  // Links eaten so far.
  virtual std::int32_t moves() const { return 0; }
  // A device's hash after a move, against the referee's own board.
  virtual ArenaHashCheck check(const ArenaHash&) const {
    return {ArenaHashCheck::Verdict::Unknown, 0, "this server keeps no board of its own"};
  }
  // The referee's board now, for the log (rows of colours).
  virtual std::string board() const { return {}; }
};

}  // namespace qv::server
