#include "game/shared/ArenaGameStatic.h"

#include "game/shared/ConfigValue.h"
#include "game/shared/GameConstant.h"
#include "protocol/ArenaProtocol.h"

namespace arena = qv::proto::arena;

void ArenaGameStatic::StoreMatch(const qv::proto::Object& match) {
  OpponentSFSId = match.getInt(arena::kSfsId);
  ArenaListMonster = match.getIntArray(arena::kArenaListMonster);
  BoardGameArena = match.getString(arena::kBoardGameArena);
  SfsIdTurn = match.getInt(arena::kSfsIdTurn);
  AllowTurn = false;
  MatchSeed = match.getLong(arena::kMatchSeed);
  IsResume = match.getBool(arena::kArenaResume);
  ResumeSteps = match.getObjectArray(arena::kArenaSteps);
  OpponentAway = false;
}

void ArenaGameStatic::OpponentBack(int32_t sfsId) {
  if (SfsIdTurn == OpponentSFSId) SfsIdTurn = sfsId;
  OpponentSFSId = sfsId;
  OpponentAway = false;
}

std::vector<int32_t> ArenaGameStatic::ParseListType(const std::string& text) {
  std::vector<int32_t> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(GameConstant::GACH_DUOI, from);
    const std::size_t end = at == std::string::npos ? text.size() : at;
    out.push_back(ConfigValue::ParseInt(std::string_view(text).substr(from, end - from)));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

void ArenaGameStatic::Reset() {
  OpponentSFSId = 0;
  ArenaListMonster.clear();
  BoardGameArena.clear();
  SfsIdTurn = 0;
  AllowTurn = false;
  MatchSeed = 0;
  IsResume = false;
  ResumeSteps.clear();
  OpponentAway = false;
}
