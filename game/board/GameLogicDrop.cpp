// Gravity and refill: the grid settles at once, the falls are animated from recorded paths.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardText.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/rules/Battle.h"

using Dir = Enums::DirectionHex;

// Started by checkHeroAttack, so no tile falls until one second after the figures are told to
// attack.
qv::Routine GameLogicBasic::coroutineDrop() {
  co_await qv::WaitForSeconds(1.0f);
  dropCell();
}

bool GameLogicBasic::checkCanHexMoveToPos(int32_t x, int32_t y, Dir direction,
                                          bool checkAbove) const {
  return snapshot().canMove({x, y}, direction, checkAbove);
}

// Collects waypoints per tile in travel order. A tile met again gets the point added to its own
// path, and a new tile goes to the end of the list, so list order later sets the start delays.
void GameLogicBasic::addPathTween(HexaController* cell, qv::Vec3 target) {
  for (auto& [tile, path] : dicPathTween)
    if (tile == cell) {
      path.push_back(target);
      return;
    }
  dicPathTween.push_back({cell, {target}});
}

// Moves the tiles in the grid at once and only queues their waypoints; the falls are not seen
// until showTweenDrop or showTweenAdd plays dicPathTween.
void GameLogicBasic::applyPaths(const std::vector<qv::rules::TilePath>& paths) {
  // Every path starts on the tile's cell before the settle, so the tiles are taken first and
  // then put where they came to rest.
  std::vector<HexaController*> tiles;
  tiles.reserve(paths.size());
  for (const qv::rules::TilePath& p : paths)
    tiles.push_back(at(p.from.x, p.from.y));
  // Every start is emptied before any end is filled, because one path may end where another began.
  // With A going from (2,3) to (2,4) and B from (2,2) to (2,3), emptying A's start after placing B
  // would wipe B from the grid.
  for (const qv::rules::TilePath& p : paths)
    gridHexa[size_t(p.from.x)][size_t(p.from.y)] = nullptr;
  for (size_t i = 0; i < paths.size(); ++i) {
    HexaController* tile = tiles[i];
    if (!tile) continue;
    const qv::rules::Cell to = paths[i].to();
    gridHexa[size_t(to.x)][size_t(to.y)] = tile;
    tile->SetCell(to.x, to.y);
    for (int32_t k = 0; k < paths[i].steps; ++k)
      addPathTween(tile, UtilitiesBoard::GetCellPosition(paths[i].path[size_t(k)].x,
                                                         paths[i].path[size_t(k)].y));
  }
}

// Tries the fall of one tile on a snapshot. If the end equals the start it returns false with the
// grid untouched; otherwise the path is applied and its waypoints wait in dicPathTween, since no
// tween is started here.
bool GameLogicBasic::checkHexaMove(HexaController* hexa) {
  qv::rules::Board b = snapshot();
  qv::rules::TilePath path;
  path.from = {hexa->GridX, hexa->GridY};
  path.colour = hexa->Branch;
  const qv::rules::Cell end = b.fall(path.from, path);
  if (end == path.from) return false;
  applyPaths({path});
  return true;
}

bool GameLogicBasic::settleGrid() {
  qv::rules::Board b = snapshot();
  std::vector<qv::rules::TilePath> falls;
  b.settle(&falls);
  applyPaths(falls);
  return !falls.empty();
}

// The result of settleGrid is not needed: showTweenDrop has to run even when nothing fell, because
// it also starts the refill.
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
    // Tiles start 0.02 seconds apart: the first at 0, the second at 0.02, the third at 0.04.
    d += 0.02f;
  }
  // The falls must be out of the list before the refill, which queues its own waypoints there and
  // counts the entries.
  dicPathTween.clear();
  startRoutine(callAddCell(false));
}

const std::vector<int32_t>& GameLogicBasic::TutorialColours() {
  static const std::vector<int32_t> colours(qv::rules::Battle::tutorialColours().begin(),
                                            qv::rules::Battle::tutorialColours().end());
  return colours;
}

namespace {
// The colour of each new tile: the given source, then node 1's list, then a party colour.
class RefillColours : public qv::rules::ColourSource {
 public:
  RefillColours(GameLogicBasic& board, bool tutorial) : board_(board), tutorial_(tutorial) {}
  int32_t nextColour() override {
    if (board_.newColourSource)
      if (std::optional<int32_t> given = board_.newColourSource()) return *given;
    const std::vector<int32_t>& list = GameLogicBasic::TutorialColours();
    if (tutorial_ && next_ < list.size()) return list[next_++];
    return board_.getBranchByListPet();
  }

 private:
  GameLogicBasic& board_;
  bool tutorial_;
  // Starts at 0 in each object, and callAddCell makes a new object per refill, so the list is read
  // from its beginning each time.
  size_t next_ = 0;
};
}  // namespace

qv::Routine GameLogicBasic::callAddCell(bool isInit) {
  co_await qv::NextFrame{};
  // Runs before the snapshot, so whatever it changes in the grid is taken into account by the
  // refill.
  if (isInit && firstBoardProvider) firstBoardProvider(*this);
  RefillColours colours(*this, CurrentNodeCampaign() == 1);
  qv::rules::Board b = snapshot();
  std::vector<qv::rules::TilePath> added;
  b.refill(colours, &added);
  for (const qv::rules::TilePath& p : added) {
    const qv::rules::Cell to = p.to();
    // New tiles start six rows above their column and fall in along their path.
    HexaController* tile =
        initHexa(to.x, to.y, UtilitiesBoard::GetCellPosition(p.from.x, -GameStatic::GridSizeY),
                 p.colour, Enums::TypeHexa::Normal);
    for (int32_t k = 0; k < p.steps; ++k)
      addPathTween(tile, UtilitiesBoard::GetCellPosition(p.path[size_t(k)].x, p.path[size_t(k)].y));
  }
  showTweenAdd(false, isInit);
}

void GameLogicBasic::showTweenAdd(bool changeBoard, bool isInit) {
  tilesLanded_ = 0;
  tilesToLand_ = int32_t(dicPathTween.size());
  // With no paths there is no tween to report a landing, so the turn is finished here; otherwise
  // isMoving would stay set and HandleMouseDown would refuse presses.
  if (tilesToLand_ == 0) {
    dicPathTween.clear();
    isMoving = false;
    if (changeBoard) reshuffling_ = false;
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
        .onComplete([self, ref, isInit, changeBoard] {
          GameLogicBasic* board = self.get();
          if (!board) return;
          // Counted before the tile is checked, so a tile that is gone by now still helps the
          // count reach its total.
          board->tilesLanded_++;
          if (HexaController* h = ref.get()) h->ShowEffectScaleDrop();
          if (board->tilesLanded_ == board->tilesToLand_) {
            board->dicPathTween.clear();
            board->isMoving = false;
            if (changeBoard) board->reshuffling_ = false;
            board->completeActionBoard(isInit);
          }
        });
    d += 0.02f;
  }
}

void GameLogicBasic::completeActionBoard(bool isInit) {
  CheckActionHexEveryTurn(isInit);
}
