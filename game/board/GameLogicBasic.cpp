/*
 * Forms the base of the board: neighbour lookups, pooled tiles, the exchange with the rules core
 * and the set-up of a battle. initBasic comes first, as it seeds boardRng_ and empties the tile
 * grid; setUpGameStatic then sets the scales that initHexa reads while initBoard fills the
 * columns. The choose methods let the rules core draw on a snapshot and return its choice without
 * changing the tiles shown. They share boardRng_ with the tile colours, so an added or reordered
 * draw changes the ones after it.
 */
#include "game/board/GameLogicBasic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/board/BoardFigure.h"
#include "game/board/BoardPool.h"
#include "game/board/BoardSound.h"
#include "game/board/BoardText.h"
#include "game/board/CameraHelper.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/NamePrefabConfig.h"

void GameLogicBasic::awake() {
  Singleton<GameLogicBasic>::awake();
}

int32_t GameLogicBasic::maxY(int32_t x) {
  return UtilitiesBoard::GetMaxGridYByGridX(x);
}

HexaController* GameLogicBasic::at(int32_t x, int32_t y) const {
  return getObjectHere(x, y, gridHexa);
}

HexBlocker* GameLogicBasic::blockerAt(int32_t x, int32_t y) const {
  return getObjectHere(x, y, gridBlocker);
}

void GameLogicBasic::playBoardSound(const std::string& name) {
  if (BoardSound::effect) BoardSound::effect(name);
}

void GameLogicBasic::playBoardMusic(const std::string& name) {
  if (BoardSound::music) BoardSound::music(name);
}

qv::Routine GameLogicBasic::showPopupEndGame(Enums::StatusGame, std::string) {
  // The default shows nothing and ends after one frame, so a caller can wait on it like on an
  // override.
  co_await qv::NextFrame{};
}

DataSkill GameLogicBasic::GetDataSkillGamePlay(int32_t skillId) {
  // Node and boss index come from virtual hooks; without an override both are 0.
  return DataSkill::Resolve(skillId, CurrentNodeCampaign(), getCurrentBossIndex());
}

// ---- neighbours ----

HexaController* GameLogicBasic::getCellTopLeft(int32_t x, int32_t y) const {
  return getObjectTopLeft(x, y, gridHexa);
}
HexaController* GameLogicBasic::getCellTopRight(int32_t x, int32_t y) const {
  return getObjectTopRight(x, y, gridHexa);
}
HexaController* GameLogicBasic::getCellBotLeft(int32_t x, int32_t y) const {
  return getObjectBotLeft(x, y, gridHexa);
}
HexaController* GameLogicBasic::getCellBotRight(int32_t x, int32_t y) const {
  return getObjectBotRight(x, y, gridHexa);
}
HexaController* GameLogicBasic::getCellBotMid(int32_t x, int32_t y) const {
  return getObjectBotMid(x, y, gridHexa);
}
HexaController* GameLogicBasic::getCellTopMid(int32_t x, int32_t y) const {
  return getObjectTopMid(x, y, gridHexa);
}

// The getPosCell methods name a neighbouring cell from geometry alone, whether or not a tile is
// there. They stop at the real length of the neighbour's column, and give nothing outside it.
std::optional<std::string> GameLogicBasic::getPosCellTopMid(int32_t x, int32_t y) const {
  if (x < 0 || x >= GameStatic::GridSizeX || y < 1 || y - 1 >= maxY(x)) return std::nullopt;
  return BoardText::Cell(x, y - 1);
}
std::optional<std::string> GameLogicBasic::getPosCellBotMid(int32_t x, int32_t y) const {
  if (x < 0 || x >= GameStatic::GridSizeX || y + 1 >= maxY(x) || y + 1 < 0) return std::nullopt;
  return BoardText::Cell(x, y + 1);
}
std::optional<std::string> GameLogicBasic::getPosCellTopLeft(int32_t x, int32_t y) const {
  // Even columns sit half a cell higher than odd ones, so the upper neighbours of an even column
  // are one row up: top-left of (2,3) is (1,2), but top-left of (3,3) is (2,3).
  const int32_t row = (x % 2 == 0) ? y - 1 : y;
  if (x < 1 || x - 1 >= GameStatic::GridSizeX || row < 0 || row >= maxY(x - 1)) return std::nullopt;
  return BoardText::Cell(x - 1, row);
}
std::optional<std::string> GameLogicBasic::getPosCellTopRight(int32_t x, int32_t y) const {
  const int32_t row = (x % 2 == 0) ? y - 1 : y;
  if (x < -1 || x + 1 >= GameStatic::GridSizeX || row < 0 || row >= maxY(x + 1))
    return std::nullopt;
  return BoardText::Cell(x + 1, row);
}
std::optional<std::string> GameLogicBasic::getPosCellBotLeft(int32_t x, int32_t y) const {
  // For the lower neighbours the odd columns shift instead: bottom-left of (3,2) is (2,3), but
  // bottom-left of (2,2) is (1,2).
  const int32_t row = (x % 2 == 0) ? y : y + 1;
  if (x < 1 || x - 1 >= GameStatic::GridSizeX || row < 0 || row >= maxY(x - 1)) return std::nullopt;
  return BoardText::Cell(x - 1, row);
}
std::optional<std::string> GameLogicBasic::getPosCellBotRight(int32_t x, int32_t y) const {
  const int32_t row = (x % 2 == 0) ? y : y + 1;
  if (x < -1 || x + 1 >= GameStatic::GridSizeX || row < 0 || row >= maxY(x + 1))
    return std::nullopt;
  return BoardText::Cell(x + 1, row);
}

// Collects the six neighbours, drops those behind walls when checkLogicLink is set, then packs the
// rest into out. Without checkNull the count is 6 and a missing or walled-off neighbour stays as
// null in its slot, so a position still tells the direction.
int GameLogicBasic::getAllNeighborInto(int32_t x, int32_t y, bool checkNull, bool checkLogicLink,
                                       std::array<HexaController*, 6>& out) const {
  // top-left, top-right, bottom-left, bottom-right, bottom, top
  HexaController* n[6] = {getCellTopLeft(x, y),  getCellTopRight(x, y), getCellBotLeft(x, y),
                          getCellBotRight(x, y), getCellBotMid(x, y),   getCellTopMid(x, y)};
  if (checkLogicLink) {
    // Walls recorded on this cell come first; the indices follow the order of n above.
    if (const HexBlocker* b = blockerAt(x, y)) {
      if (b->BlockBotLeft) n[2] = nullptr;
      if (b->BlockTopRight) n[1] = nullptr;
      if (b->BlockTopLeft) n[0] = nullptr;
      if (b->BlockBot) n[4] = nullptr;
      if (b->BlockTop) n[5] = nullptr;
      if (b->BlockBotRight) n[3] = nullptr;
    }
    // A wall recorded on the neighbour's side facing us separates the cells as well.
    const HexBlocker* top = getObjectTopMid(x, y, gridBlocker);
    // For cell (4,3) the top neighbour is (4,2), so a bottom wall stored at (4,2) cuts the link
    // even if (4,3) has no blocker of its own.
    if (top && top->BlockBot) n[5] = nullptr;
    const HexBlocker* tr = getObjectTopRight(x, y, gridBlocker);
    if (tr && tr->BlockBotLeft) n[1] = nullptr;
    const HexBlocker* br = getObjectBotRight(x, y, gridBlocker);
    if (br && br->BlockTopLeft) n[3] = nullptr;
    const HexBlocker* bot = getObjectBotMid(x, y, gridBlocker);
    if (bot && bot->BlockTop) n[4] = nullptr;
    const HexBlocker* bl = getObjectBotLeft(x, y, gridBlocker);
    if (bl && bl->BlockTopRight) n[2] = nullptr;
    const HexBlocker* tl = getObjectTopLeft(x, y, gridBlocker);
    if (tl && tl->BlockBotRight) n[0] = nullptr;
  }
  int count = 0;
  // Packing keeps the order but loses the direction. Entries of out from count onwards are left as
  // they were, so callers must stop at count.
  for (HexaController* h : n)
    if (!checkNull || h) out[size_t(count++)] = h;
  return count;
}

std::vector<HexaController*> GameLogicBasic::getAllNeighbor(int32_t x, int32_t y, bool checkNull,
                                                            bool checkLogicLink) const {
  std::array<HexaController*, 6> out{};
  const int count = getAllNeighborInto(x, y, checkNull, checkLogicLink, out);
  return std::vector<HexaController*>(out.begin(), out.begin() + count);
}

// ---- set-up ----

qv::GameObject* GameLogicBasic::poolGet(const std::string& name) {
  // The pool is looked up on first need, so this also works before initBasic has run.
  if (!PoolManager) PoolManager = BoardPool::Current();
  qv::GameObject* go = PoolManager ? PoolManager->GetObjectFromPool(name) : nullptr;
  if (!go) {
    // No pool: a plain copy that the board destroys when it gives it back.
    go = MakeBoardObject(name, nullptr);
    go->setActive(true);
  }
  return go;
}

// Counterpart of poolGet: the delay applies both to pooling and to destroying, and null is
// ignored. The caller must clear its own grid entry.
void GameLogicBasic::poolGiveBack(qv::GameObject* object, float delay) {
  if (!object) return;
  if (!PoolManager) PoolManager = BoardPool::Current();
  if (PoolManager)
    PoolManager->AddToPool(object, delay);
  else
    qv::destroy(object, delay);
}

qv::GameObject* GameLogicBasic::makeCopy(const std::string& name, qv::Transform* parent) {
  if (!PoolManager) PoolManager = BoardPool::Current();
  qv::GameObject* go =
      PoolManager ? PoolManager->InstantiateTemplate(name, parent) : MakeBoardObject(name, parent);
  go->setActive(true);
  return go;
}

// Compares cell by cell and touches only tiles whose colour or state differs, so matching tiles
// keep their objects. It walks the full rectangle, including rows past the end of shorter columns.
void GameLogicBasic::showBoardOf(const qv::rules::Board& b) {
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
      HexaController* h = gridHexa[size_t(x)][size_t(y)];
      const qv::rules::Tile& t = b.tile(x, y);
      if (!t.present) {
        if (h) poolGiveBack(h->gameObject(), 0);
        // The entry is cleared because the object now belongs to the pool and may be handed out
        // for another cell.
        gridHexa[size_t(x)][size_t(y)] = nullptr;
        continue;
      }
      // A differing tile is first reset to Normal, then frozen or muddied on top. A tile going
      // from Freeze back to Normal therefore needs no step of its own.
      if (!h || h->Branch != t.colour || h->TypeHexa != t.state) {
        if (!h)
          h = initHexa(x, y, UtilitiesBoard::GetCellPosition(x, y), t.colour,
                       Enums::TypeHexa::Normal);
        else
          h->InitData(x, y, t.colour, this, Enums::TypeHexa::Normal);
        h->setPosition(UtilitiesBoard::GetCellPosition(x, y));
        if (t.state == Enums::TypeHexa::Freeze) h->FreezeHex();
        if (t.state == Enums::TypeHexa::Mud) h->MudHex(false);
        h->showImage("");
      }
      const qv::rules::Blocker& w = b.blocker(x, y);
      if (w.present)
        for (int32_t side = 1; side <= 6; ++side) {
          const int32_t turns = w.turns[size_t(side - 1)];
          // Sides count from 1 and turns from 0. With turns {0,0,4,0,0,0} and no blocker yet,
          // sides 1 and 2 are skipped, side 3 creates it and sides 3 to 6 are updated. Zeros are
          // passed on too, so a wall that has run out on an existing blocker is updated as well.
          if (!blockerAt(x, y) && turns > 0) initBlocker(x, y, side, turns);
          if (HexBlocker* v = blockerAt(x, y)) v->UpdateBlockByIndex(side, turns);
        }
    }
}

// Builds an independent copy: the rules core can change it freely without moving a tile. Empty
// cells are simply not put.
qv::rules::Board GameLogicBasic::snapshot() const {
  qv::rules::Board b;
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
      if (const HexaController* h = gridHexa[size_t(x)][size_t(y)])
        b.put({x, y}, h->Branch, h->TypeHexa);
      if (const HexBlocker* w = gridBlocker[size_t(x)][size_t(y)])
        for (int32_t side = 1; side <= 6; ++side)
          b.setWallTurns({x, y}, side, w->listCheckTurnBlocker[size_t(side - 1)]);
    }
  return b;
}

bool GameLogicBasic::decideHasMove() {
  return isHaveMove();
}

qv::rules::Cell GameLogicBasic::chooseMudSpread() {
  // The spread happens on the copy, which is then dropped; only the chosen cell and the advanced
  // boardRng_ remain. The caller has to show the result on the real tiles.
  qv::rules::Board b = snapshot();
  return b.spreadMud(boardRng_);
}

void GameLogicBasic::chooseReshuffle(
    std::vector<std::pair<qv::rules::Cell, qv::rules::Cell>>* moves) {
  // As with the mud, the copy is reshuffled and the caller gets only the moves to play out.
  qv::rules::Board b = snapshot();
  b.reshuffle(boardRng_, moves);
}

qv::rules::Cell GameLogicBasic::chooseFreeTile() {
  return snapshot().drawFreeTile(boardRng_);
}

bool GameLogicBasic::chooseWallPosition(qv::rules::Cell* cell, Enums::DirectionHex* side) {
  // One snapshot serves all the tries, since a failed draw leaves the const board as it is. Each
  // try uses the same stream, so the number of failures affects later draws.
  const qv::rules::Board b = snapshot();
  for (int32_t i = 0; i < kMaxWallDraws; ++i)
    if (b.drawWallPosition(boardRng_, cell, side)) return true;
  return false;
}

qv::rules::CellList GameLogicBasic::chooseHealTiles() {
  return snapshot().drawHealTiles(boardRng_);
}

void GameLogicBasic::initBasic() {
  countHextRemove = 0;
  // The board's own draws follow the engine's board stream, which tests and tools seed.
  boardRng_.seed(qv::Random::board().nextU64());
  playBoardMusic("GamePlay");
  // Refreshed before the loop, so the old tiles go back to the current pool.
  PoolManager = BoardPool::Current();
  for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
    for (int32_t y = 0; y < GameStatic::GridSizeY; ++y) {
      if (HexaController* h = gridHexa[size_t(x)][size_t(y)]) poolGiveBack(h->gameObject(), 0);
      gridHexa[size_t(x)][size_t(y)] = nullptr;
      gridHexaPosition[size_t(x)][size_t(y)] = {};
    }
  listHexaLinked.clear();
  listHexaSelect.clear();
  listHexaSkill.clear();
  dicPathTween.clear();
  dicHexaInTurn.clear();
  pairsEffectLinked.clear();
  isEndGame = false;
  isMoving = false;
  reshuffling_ = false;
  pendingEffects_ = 0;
  linkPath_.clear();
}

// Must run before tiles are made, because they take their scale from GameStatic. Without a camera
// helper the bottom edge counts as -5, which puts the grid at -2.5.
void GameLogicBasic::setUpGameStatic() {
  CameraHelper* cam = CameraHelper::Instance();
  const float bot = cam ? cam->BotWorldPoint : -5.0f;
  const float halfWidth = cam ? cam->RightWorldPoint : 5.0f * GameStatic::ScaleRatio;
  if (transformGrid) transformGrid->setPosition({0, bot * 0.5f, 0});
  qv::Log::info("GameStatic.ScaleRatio " + BoardText::Float(GameStatic::ScaleRatio));
  CameraHelper::ApplyScaleRatio(GameStatic::ScaleRatio, halfWidth);
  qv::Log::info("GameStatic.OffsetYByRatio " + BoardText::Float(GameStatic::OffsetYByRatio));
}

// Takes a tile from the pool and registers it in the grid. An earlier tile in that cell would be
// overwritten without being given back, so the cell must be empty: showBoardOf calls this only
// when it finds no tile.
HexaController* GameLogicBasic::initHexa(int32_t x, int32_t y, qv::Vec3 position, int32_t branch,
                                         Enums::TypeHexa typeHexa) {
  qv::GameObject* go = poolGet(NamePrefabConfig::Hexa);
  HexaController* tile = go->getComponent<HexaController>();
  tile->InitData(x, y, branch, this, typeHexa);
  gridHexa[size_t(x)][size_t(y)] = tile;
  go->setName(BoardText::Cell(x, y));
  if (transformGrid) go->transform().setParent(transformGrid, false);
  tile->setPosition(position);
  tile->setDefaultScale({GameStatic::ScaleTile, GameStatic::ScaleTile});
  return tile;
}

void GameLogicBasic::initBoard() {
  for (int32_t col = 0; col < GameStatic::GridSizeX; ++col)
    for (int32_t row = 0; row < maxY(col); ++row) {
      HexaController* tile = initHexa(col, row, UtilitiesBoard::GetCellPosition(col, row),
                                      getBranchByListPet(), Enums::TypeHexa::Normal);
      // Read back from the transform, so the stored point is in world units and includes the
      // offset of the grid's parent.
      const qv::Vec3 w = tile->transform().position();
      gridHexaPosition[size_t(col)][size_t(row)] = {w.x, w.y};
    }
  // Input opens only once every column is filled.
  SetAllowAction(true);
}

void GameLogicBasic::setupBoardStartGame() {
  startRoutine(callAddCell(true));
}

void GameLogicBasic::SetAllowAction(bool allow) {
  qv::Log::info("SetAllowAction " + BoardText::Bool(allow));
  AllowAction = allow;
}

void GameLogicBasic::setUpBattle() {
  // Both lists are built before either side is told, and heroes that no longer exist are left out.
  // Each figure gets the whole opposing side.
  std::vector<BoardFigure*> mine, enemies;
  for (auto& h : ListMyHero)
    if (h) mine.push_back(h.get());
  for (auto& h : ListEnemyHero)
    if (h) enemies.push_back(h.get());
  for (BoardFigure* f : mine)
    f->SetHeroEnemy(enemies);
  for (BoardFigure* f : enemies)
    f->SetHeroEnemy(mine);
}

// Draws a hero, not a colour, so a colour shared by two heroes comes up twice as often: branches
// 1, 1 and 3 give colour 1 two times in three. With no live hero it returns 1 and uses no draw.
int32_t GameLogicBasic::getBranchByListPet() {
  std::vector<BoardFigure*> live;
  for (auto& h : ListMyHero)
    if (h) live.push_back(h.get());
  if (live.empty()) return 1;
  return live[size_t(boardRng_.rangeExclusive(0, int32_t(live.size())))]->GetBranch();
}

// Draws from the game stream instead of boardRng_, so picking a target does not shift the board's
// sequence. The list is not filtered here: the result can be null for a hero that is gone, as well
// as for an empty list.
BoardFigure* GameLogicBasic::GetRandomPostionMyHero() {
  if (ListMyHero.empty()) return nullptr;
  return ListMyHero[size_t(qv::Random::game().rangeExclusive(0, int(ListMyHero.size())))].get();
}

BoardFigure* GameLogicBasic::GetRandomPostionOpponentHero() {
  if (ListEnemyHero.empty()) return nullptr;
  return ListEnemyHero[size_t(qv::Random::game().rangeExclusive(0, int(ListEnemyHero.size())))]
      .get();
}

void GameLogicBasic::showAllBoardDark() {
  // Recolours tiles only; their state and colour number stay as they are, and showAllBoardNormal
  // passes the opposite flag.
  forEachTile([](HexaController* h) { h->ChangeColorHex(true); });
}

void GameLogicBasic::showAllBoardNormal() {
  forEachTile([](HexaController* h) { h->ChangeColorHex(false); });
}
