#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qv {
class Random;
}
class GameLogicBasic;

// Picks and plays links on a battle board for headless runs: scripted moves, the
// longest-link bot and the random bot all go through the board's own pointer handlers.
class GameManagerBot {
 public:
  using Cell = std::pair<int32_t, int32_t>;  // column, row
  using Link = std::vector<Cell>;

  GameManagerBot() = delete;

  // The longest chain of same-colour linkable neighbours (walls respected); empty when the
  // board has none of three or more. The search is bounded, so on huge groups it is a long
  // chain rather than always the longest.
  static Link LongestLink(const GameLogicBasic& board);
  // A random chain of three or more, grown from a random start; empty when none is found.
  static Link RandomLink(const GameLogicBasic& board, qv::Random& random);
  // True when the cells form a chain the board would accept (same colour, neighbours, no repeat).
  static bool IsChain(const GameLogicBasic& board, const Link& link);
  // Presses the first cell, enters the others one by one and releases on the last; `frames`
  // advances the engine between pointer events. False when the board refused the press.
  static bool PlayLink(GameLogicBasic& board, const Link& link,
                       const std::function<void()>& frames);
  // The board's player may move now (input allowed, nothing falling, the last move shown).
  static bool Ready(const GameLogicBasic& board);
};
