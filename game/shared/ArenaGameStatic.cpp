#include "game/shared/ArenaGameStatic.h"

#include "game/rules/ArenaBattle.h"
#include "protocol/Commands.h"

namespace cmd = qv::proto::cmd;
namespace key = qv::proto::key;

void ArenaGameStatic::StoreMatch(const qv::proto::Object& match) {
  OpponentSFSId = match.getInt(key::kSfsId);
  ArenaListMonster = match.getIntArray(key::kArenaListMonster);
  BoardGameArena = match.getString(key::kBoardGameArena);
  SfsIdTurn = match.getInt(key::kSfsIdTurn);
  AllowTurn = false;
  MatchSeed = match.getLong(key::kMatchSeed);
  // An older server sends no levels: the opponent's monsters then fight at level 1.
  OpponentLevels = match.getIntArray(key::kOpponentLevels);
  IsResume = match.getBool(key::kArenaResume);
  ResumeSteps = match.getObjectArray(key::kArenaSteps);
  OpponentAway = false;
}

void ArenaGameStatic::OpponentBack(int32_t sfsId) {
  if (SfsIdTurn == OpponentSFSId) SfsIdTurn = sfsId;
  OpponentSFSId = sfsId;
  OpponentAway = false;
}

std::vector<int32_t> ArenaGameStatic::ParseListType(const std::string& text) {
  // The rules core's reading, so that the board, the core and the server deal the same colours.
  return qv::rules::ArenaBattle::parseColours(text);
}

void ArenaGameStatic::Reset() {
  OpponentSFSId = 0;
  ArenaListMonster.clear();
  BoardGameArena.clear();
  SfsIdTurn = 0;
  AllowTurn = false;
  MatchSeed = 0;
  OpponentLevels.clear();
  IsResume = false;
  ResumeSteps.clear();
  OpponentAway = false;
}
