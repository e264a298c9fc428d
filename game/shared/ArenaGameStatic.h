#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arena match in progress, as the server's "MatchArena" described it.
class ArenaGameStatic {
 public:
  ArenaGameStatic() = delete;

  // Server user id of the opponent; private messages from anyone else are ignored.
  static inline int32_t OpponentSFSId = 0;
  // Monster ids of both teams.
  static inline std::vector<int32_t> ArenaListMonster;
  // Tile colours joined by "_".
  static inline std::string BoardGameArena;
  // Server user id of the player who moves first.
  static inline int32_t SfsIdTurn = 0;
};
