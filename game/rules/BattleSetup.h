#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/rules/Board.h"

namespace qv::rules {

// One monster of the player's party and the level it fights at.
struct PartyMember {
  int32_t monsterId = 0;
  int32_t level = 1;
};

// Everything a campaign battle starts from besides the records.
struct BattleSetup {
  int32_t node = 0;
  // In party order (the campaign fields monsters 1 to 5).
  std::vector<PartyMember> party;
  uint64_t seed = 0;
  // Node 1's guided first moves and fixed colours; unset: on for node 1 only.
  std::optional<bool> tutorial;
  // Tiles and walls standing before the first fill (the simulator's scenarios); the fill then
  // drops new tiles into the columns whose top cell is empty. Unset: an empty board.
  std::optional<Board> firstBoard;
  // Colours of new tiles, used in order from the first fill on; then the battle's own choice.
  std::vector<int32_t> scriptedColours;
};

}  // namespace qv::rules
