// Walls and the end-of-turn step (mud spreading, walls counting down).
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

void GameLogicBasic::initBlocker(int32_t x, int32_t y, int32_t direct, int32_t turnBlocker) {
  if (HexBlocker* b = blockerAt(x, y)) {
    b->UpdateBlockByIndex(direct, turnBlocker);
    return;
  }
  qv::GameObject* go = poolGet(NamePrefabConfig::HexBlocker);
  if (transformBlocker) go->transform().setParent(transformBlocker, false);
  HexBlocker* b = go->getComponent<HexBlocker>();
  b->InitData(x, y, std::to_string(direct), 2);
  if (HexaController* tile = at(x, y)) {
    go->transform().setPosition(tile->transform().position());
    go->transform().setLocalScale(tile->transform().localScale());
  } else {
    // No tile on the cell now: stand on the cell's recorded centre at the resting tile scale.
    const qv::Vec2 p = gridHexaPosition[size_t(x)][size_t(y)];
    go->transform().setPosition({p.x, p.y, 0});
    go->transform().setLocalScale({GameStatic::ScaleTile, GameStatic::ScaleTile, 1});
  }
  go->setName("Blocker " + std::to_string(x) + "_" + std::to_string(y) + "_" +
              std::to_string(direct));
  gridBlocker[size_t(x)][size_t(y)] = b;
}

void GameLogicBasic::checkBlockerRemain() {
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < maxY(x); ++y)
      if (HexBlocker* b = gridBlocker[size_t(x)][size_t(y)]) b->CheckRemainTurn();
}

std::optional<std::string> GameLogicBasic::getPosGenarateHexBlocker() {
  qv::Random& rnd = qv::Random::board();
  const int32_t x = rnd.rangeExclusive(0, GameStatic::GridSizeX);
  const int32_t y = rnd.rangeExclusive(0, maxY(x));
  const int32_t d = rnd.rangeExclusive(0, 6);
  std::optional<std::string> cell;
  switch (Enums::DirectionHex(d)) {
    case Enums::DirectionHex::Top:
      cell = getPosCellTopMid(x, y);
      break;
    case Enums::DirectionHex::TopRight:
      cell = getPosCellTopRight(x, y);
      break;
    case Enums::DirectionHex::BotRight:
      cell = getPosCellBotRight(x, y);
      break;
    case Enums::DirectionHex::Bot:
      cell = getPosCellBotMid(x, y);
      break;
    case Enums::DirectionHex::BotLeft:
      cell = getPosCellBotLeft(x, y);
      break;
    case Enums::DirectionHex::TopLeft:
      cell = getPosCellTopLeft(x, y);
      break;
  }
  if (!cell) return std::nullopt;
  if (const HexBlocker* b = blockerAt(x, y); b && b->IsBlocked(d)) return std::nullopt;
  const size_t sep = cell->find('_');
  const int32_t nx = std::stoi(cell->substr(0, sep));
  const int32_t ny = std::stoi(cell->substr(sep + 1));
  if (const HexBlocker* nb = blockerAt(nx, ny); nb && nb->IsBlocked((d + 3) % 6))
    return std::nullopt;
  return std::to_string(x) + "_" + std::to_string(y) + "_" + std::to_string(d);
}

void GameLogicBasic::CheckActionHexEveryTurn(bool isInit) {
  qv::Log::info("CheckActionHexEveryTurn " + BoardText::Bool(isInit));
  std::vector<HexaController*> mud;
  int32_t cells = 0;
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < maxY(x); ++y) {
      ++cells;
      HexaController* h = gridHexa[size_t(x)][size_t(y)];
      if (h && h->TypeHexa == Enums::TypeHexa::Mud) mud.push_back(h);
    }
  if (!mud.empty() && int32_t(mud.size()) < cells) {
    // Only mud tiles with a normal neighbour can spread; without one nothing spreads (the
    // redraws would never end).
    std::vector<HexaController*> spreaders;
    for (HexaController* m : mud)
      for (HexaController* n : getAllNeighbor(m->GridX, m->GridY, true, false))
        if (n->TypeHexa == Enums::TypeHexa::Normal) {
          spreaders.push_back(m);
          break;
        }
    if (!spreaders.empty()) {
      qv::Random& rnd = qv::Random::board();
      for (;;) {
        HexaController* m = mud[size_t(rnd.rangeExclusive(0, int(mud.size())))];
        std::vector<HexaController*> n = getAllNeighbor(m->GridX, m->GridY, true, false);
        if (n.empty()) continue;
        HexaController* pick = n[size_t(rnd.rangeExclusive(0, int(n.size())))];
        if (pick->TypeHexa == Enums::TypeHexa::Normal) {
          pick->MudHex(false);
          break;
        }
      }
    }
  }
  checkBlockerRemain();
  if (isInit) {
    SetAllowAction(true);
    if (CurrentNodeCampaign() == 1) showTutorial();
  }
  checkTrueBoard();
}
