// Gravity and refill: the grid settles at once, the falls are animated from recorded paths.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"

using Dir = Enums::DirectionHex;

qv::Routine GameLogicBasic::coroutineDrop() {
  co_await qv::WaitForSeconds(1.0f);
  dropCell();
}

bool GameLogicBasic::checkCanHexMoveToPos(int32_t x, int32_t y, Dir direction,
                                          bool checkAbove) const {
  const HexBlocker* b = blockerAt(x, y);
  switch (direction) {
    case Dir::Bot: {
      const HexBlocker* n = getObjectBotMid(x, y, gridBlocker);
      if (b && b->BlockBot) return false;
      if (n && n->BlockTop) return false;
      if (y + 1 >= maxY(x)) return false;
      return at(x, y + 1) == nullptr;
    }
    case Dir::BotRight:
    case Dir::BotLeft: {
      const bool right = direction == Dir::BotRight;
      if (!(right ? getPosCellBotRight(x, y) : getPosCellBotLeft(x, y))) return false;
      const int32_t tx = right ? x + 1 : x - 1;
      const int32_t ty = (x % 2 == 0) ? y : y + 1;
      const HexBlocker* n = blockerAt(tx, ty);
      if (b && (right ? b->BlockBotRight : b->BlockBotLeft)) return false;
      if (n && (right ? n->BlockTopLeft : n->BlockTopRight)) return false;
      if (at(tx, ty)) return false;
      if (!checkAbove) return true;
      const HexBlocker* t = n;
      const HexBlocker* a = blockerAt(tx, ty - 1);
      if (t && a) return true;
      if (t) return t->BlockTop;
      if (a) return a->BlockBot;
      return false;
    }
    case Dir::Top: {
      const HexBlocker* n = getObjectTopMid(x, y, gridBlocker);
      return !(b && b->BlockTop) && !(n && n->BlockBot);
    }
    case Dir::TopRight: {
      const HexBlocker* n = getObjectTopRight(x, y, gridBlocker);
      return !(b && b->BlockTopRight) && !(n && n->BlockBotLeft);
    }
    case Dir::TopLeft: {
      const HexBlocker* n = getObjectTopLeft(x, y, gridBlocker);
      return !(b && b->BlockTopLeft) && !(n && n->BlockBotRight);
    }
  }
  return true;
}

void GameLogicBasic::addPathTween(HexaController* cell, qv::Vec3 target) {
  for (auto& [tile, path] : dicPathTween)
    if (tile == cell) {
      path.push_back(target);
      return;
    }
  dicPathTween.push_back({cell, {target}});
}

bool GameLogicBasic::checkHexaMove(HexaController* hexa) {
  bool moved = false;
  for (;;) {
    const int32_t x = hexa->GridX, y = hexa->GridY;
    int32_t nx, ny;
    if (checkCanHexMoveToPos(x, y, Dir::Bot, false)) {
      nx = x;
      ny = y + 1;
    } else if (checkCanHexMoveToPos(x, y, Dir::BotRight, true)) {
      nx = x + 1;
      ny = (x % 2 == 0) ? y : y + 1;
    } else if (checkCanHexMoveToPos(x, y, Dir::BotLeft, true)) {
      nx = x - 1;
      ny = (x % 2 == 0) ? y : y + 1;
    } else {
      break;
    }
    hexa->SetCell(nx, ny);
    gridHexa[size_t(nx)][size_t(ny)] = hexa;
    if (gridHexa[size_t(x)][size_t(y)] == hexa) gridHexa[size_t(x)][size_t(y)] = nullptr;
    addPathTween(hexa, UtilitiesBoard::GetCellPosition(nx, ny));
    moved = true;
  }
  return moved;
}

bool GameLogicBasic::settleGrid() {
  bool any = false;
  int32_t x = 0;
  while (x < GameStatic::GridSizeX) {
    bool movedInColumn = false;
    int32_t y = 0;
    while (y < maxY(x)) {
      HexaController* h = gridHexa[size_t(x)][size_t(y)];
      if (h && checkHexaMove(h)) {
        movedInColumn = true;
        any = true;
        y = 0;
        continue;
      }
      ++y;
    }
    x = movedInColumn ? 0 : x + 1;
  }
  return any;
}

void GameLogicBasic::dropCell() {
  settleGrid();
  showTweenDrop();
}

void GameLogicBasic::showTweenDrop() {
  float d = 0;
  for (auto& [tile, path] : dicPathTween) {
    qv::ObjRef<HexaController> ref(tile);
    qv::tween::localPath(tile->transform(), path, TIME_TWEEN_HEX)
        .setEase(qv::Ease::Linear)
        .setDelay(d)
        .onComplete([ref] {
          if (HexaController* h = ref.get()) h->ShowEffectScaleDrop();
        });
    d += 0.02f;
  }
  dicPathTween.clear();
  startRoutine(callAddCell(false));
}

const std::vector<int32_t>& GameLogicBasic::TutorialColours() {
  static const std::vector<int32_t> colours = {3, 1, 1, 4, 1, 4, 5, 1, 5, 1, 5, 2, 2, 2, 5, 2, 4,
                                               5, 1, 3, 2, 5, 4, 2, 1, 3, 5, 2, 4, 5, 3, 5, 2, 1,
                                               4, 4, 5, 2, 1, 5, 3, 5, 5, 1, 3, 2, 2, 1, 4, 3};
  return colours;
}

qv::Routine GameLogicBasic::callAddCell(bool isInit) {
  co_await qv::NextFrame{};
  if (isInit && firstBoardProvider) firstBoardProvider(*this);
  std::vector<int32_t> tutorial;
  if (CurrentNodeCampaign() == 1) tutorial = TutorialColours();
  size_t next = 0;
  for (int32_t col = 0; col < GameStatic::GridSizeX; ++col) {
    while (!gridHexa[size_t(col)][0]) {
      const std::optional<int32_t> given = newColourSource ? newColourSource() : std::nullopt;
      const int32_t colour = given                    ? *given
                             : next < tutorial.size() ? tutorial[next++]
                                                      : getBranchByListPet();
      HexaController* tile =
          initHexa(col, 0, UtilitiesBoard::GetCellPosition(col, -GameStatic::GridSizeY), colour,
                   Enums::TypeHexa::Normal);
      addPathTween(tile, UtilitiesBoard::GetCellPosition(col, 0));
      checkHexaMove(tile);
      // A tile that cannot leave row 0 fills it; the loop ends there.
    }
  }
  showTweenAdd(false, isInit);
}

void GameLogicBasic::showTweenAdd(bool, bool isInit) {
  tilesLanded_ = 0;
  tilesToLand_ = int32_t(dicPathTween.size());
  if (tilesToLand_ == 0) {
    dicPathTween.clear();
    isMoving = false;
    completeActionBoard(isInit);
    return;
  }
  float d = 0;
  qv::ObjRef<GameLogicBasic> self(this);
  for (auto& [tile, path] : dicPathTween) {
    tile->InvisibleImage();
    qv::ObjRef<HexaController> ref(tile);
    qv::tween::localPath(tile->transform(), path, TIME_TWEEN_HEX)
        .setEase(qv::Ease::Linear)
        .setDelay(d)
        .onUpdate([ref] {
          if (HexaController* h = ref.get()) h->CheckMask();
        })
        .onComplete([self, ref, isInit] {
          GameLogicBasic* board = self.get();
          if (!board) return;
          board->tilesLanded_++;
          if (HexaController* h = ref.get()) h->ShowEffectScaleDrop();
          if (board->tilesLanded_ == board->tilesToLand_) {
            board->dicPathTween.clear();
            board->isMoving = false;
            board->completeActionBoard(isInit);
          }
        });
    d += 0.02f;
  }
}

void GameLogicBasic::completeActionBoard(bool isInit) {
  CheckActionHexEveryTurn(isInit);
}
