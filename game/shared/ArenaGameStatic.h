#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Object.h"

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
  // Server user id of the player whose turn it is (the first mover's at the start).
  static inline int32_t SfsIdTurn = 0;
  // Whether it is this device's player's turn.
  static inline bool AllowTurn = false;
  // The match's seed ("match_seed"): the random stream of the match's board is a function of it.
  static inline int64_t MatchSeed = 0;
  // The opponent's level of each team monster, in team order ("opponent_levels"; 0: not owned);
  // empty when the server did not send them.
  static inline std::vector<int32_t> OpponentLevels;
  // The level the opponent's team monster at `index` fights at: its level from the match, 1
  // when the match has none for it.
  static int32_t OpponentLevel(size_t index) {
    return index < OpponentLevels.size() ? OpponentLevels[index] : 1;
  }
  // A match taken up again after a re-login: the steps played so far, in order (objects with
  // "type" = the private message's text, its keys, and "mine"), and BoardGameArena holds every
  // colour this device had been dealt.
  static inline bool IsResume = false;
  static inline std::vector<qv::proto::Object> ResumeSteps;
  // The opponent's connection is lost; the server waits for it.
  static inline bool OpponentAway = false;

  // Fills the match from a "MatchArena" push; every earlier value is replaced.
  static void StoreMatch(const qv::proto::Object& match);
  // The opponent logged in again on a new connection: its new id (a turn held by the old id is
  // its turn still).
  static void OpponentBack(int32_t sfsId);
  // Colours joined by "_" as ints, in order; a piece that is not an integer is colour 0; an
  // empty text is no colour.
  static std::vector<int32_t> ParseListType(const std::string& text);
  static void Reset();
};
