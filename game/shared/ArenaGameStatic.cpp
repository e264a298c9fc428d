#include "game/shared/ArenaGameStatic.h"

#include "game/shared/ConfigValue.h"
#include "game/shared/GameConstant.h"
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
