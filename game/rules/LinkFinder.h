#pragma once

#include "game/rules/Battle.h"
#include "game/rules/Board.h"

namespace qv::rules {

class Rng;

// Links for players that are programs: the simulator's bots and the client's autoplay. Both
// look only at the board (colours, mud and walls), as a player would.
class LinkFinder {
 public:
  LinkFinder() = delete;

  // The longest chain of linkable same-colour neighbours (walls respected) found from each
  // linkable tile in board order, the search from one tile bounded to kBudget steps; empty
  // when no chain of three exists.
  static Link longest(const Board& board);
  // A random chain of three or more grown from a random linkable tile (up to 200 tries, then
  // the longest); empty when there is none.
  static Link random(const Board& board, Rng& rng);
  // Steps of the search from one start tile.
  static constexpr int32_t kBudget = 2000;
};

}  // namespace qv::rules
