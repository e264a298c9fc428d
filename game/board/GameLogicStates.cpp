// Walls and the end-of-turn step (mud spreading, walls counting down).
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

// direct is a side from 1 to 6. A cell has a single blocker: if one is there already, the new side
// is added to it and its other walls stay. Otherwise one is taken from the pool and placed on the
// cell.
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
  // From here on checkBlockerRemain reaches the blocker and counts its walls down.
  gridBlocker[size_t(x)][size_t(y)] = b;
}

void GameLogicBasic::checkBlockerRemain() {
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < maxY(x); ++y)
      if (HexBlocker* b = gridBlocker[size_t(x)][size_t(y)]) b->CheckRemainTurn();
}

// Returns "x_y_side", or nothing when no place was found. The side counts from 0, so column 4, row
// 2, bottom reads "4_2_3", while initBlocker expects 4 for that side.
std::optional<std::string> GameLogicBasic::getPosGenarateHexBlocker() {
  qv::rules::Cell cell;
  Enums::DirectionHex side;
  if (!snapshot().drawWallPosition(boardRng_, &cell, &side)) return std::nullopt;
  return std::to_string(cell.x) + "_" + std::to_string(cell.y) + "_" +
         std::to_string(int32_t(side));
}

// Mud spreads first, then the walls count down, and the move check comes last because both steps
// can change which links are possible.
void GameLogicBasic::CheckActionHexEveryTurn(bool isInit) {
  qv::Log::info("CheckActionHexEveryTurn " + BoardText::Bool(isInit));
  const qv::rules::Cell spread = chooseMudSpread();
  if (spread.valid())
    if (HexaController* h = at(spread.x, spread.y)) h->MudHex(false);
  checkBlockerRemain();
  if (isInit) {
    // Input opens before the move check, but checkTrueBoard has the last word and can lock it
    // again.
    SetAllowAction(true);
    if (CurrentNodeCampaign() == 1) showTutorial();
  }
  checkTrueBoard();
}
