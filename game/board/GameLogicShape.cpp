// Shape skills: the cells a long link adds, the eaten set and the counting by colour.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/board/CameraHelper.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/shared/NamePrefabConfig.h"

namespace {
// Linear search by equality, which for the tile lists below means the same tile object, not the
// same colour.
template <class T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

namespace {
// The tiles of a shape around the head, as the rules core lists its cells.
std::vector<HexaController*> shapeTiles(const GameLogicBasic& board, HexaController* head,
                                        int32_t length) {
  std::vector<HexaController*> list;
  // The shape comes from the rules core, worked out on a snapshot from the head's cell and a link
  // length. The three getters below differ only in the length they pass.
  const qv::rules::Board b = board.snapshot();
  for (const qv::rules::Cell c : b.shapeCells({head->GridX, head->GridY}, length, nullptr))
    list.push_back(board.at(c.x, c.y));
  return list;
}
}  // namespace

// The skill level constant stands in for the link length, so the shape can be asked for without a
// link of that length on the board.
std::vector<HexaController*> GameLogicBasic::getListVertical(HexaController* pointHex) const {
  return shapeTiles(*this, pointHex, HexaController::ACTIVE_SKILL_LEVEL_1);
}

std::vector<HexaController*> GameLogicBasic::getListHorizontal(HexaController* pointHex) const {
  return shapeTiles(*this, pointHex, HexaController::ACTIVE_SKILL_LEVEL_2);
}

std::vector<HexaController*> GameLogicBasic::getListHorizontalAndVertical(
    HexaController* pointHex) const {
  return shapeTiles(*this, pointHex, HexaController::ACTIVE_SKILL_LEVEL_3);
}

// Takes back the marking of the current shape. StopShake(true) puts the plain picture on each
// tile, and those outside the link then change to "_1", so tiles in both lists keep the plain one.
void GameLogicBasic::resetListHexaSkill() {
  for (HexaController* h : listHexaSkill) {
    h->StopShake(true);
    if (!contains(listHexaLinked, h)) h->showImage("_1");
  }
  listHexaSkill.clear();
}

// Replaces the old shape instead of adding to it. The reset comes first so that tiles no longer
// covered stop shaking, and a tile listed twice is kept once.
void GameLogicBasic::addListToListSkill(const std::vector<HexaController*>& list) {
  resetListHexaSkill();
  for (HexaController* h : list)
    if (!contains(listHexaSkill, h)) listHexaSkill.push_back(h);
}

// Puts the link first, in link order, then the shape's tiles that are not in it: link A B C with
// shape C D gives A B C D. The shape list holds no duplicates of its own, so only the overlap with
// the link is checked.
std::vector<HexaController*> GameLogicBasic::mergeToFinalList() const {
  std::vector<HexaController*> list = listHexaSelect;
  for (HexaController* h : listHexaSkill)
    if (!contains(listHexaSelect, h)) list.push_back(h);
  return list;
}

// Sorts tiles into one group per colour, with the groups in the order their colours first came up.
// Frozen and muddy tiles are left out, and adding the same tile again changes nothing, so
// CountInTurn counts each tile once.
void GameLogicBasic::addHexaToDictionary(HexaController* hexa) {
  if (hexa->TypeHexa == Enums::TypeHexa::Freeze || hexa->TypeHexa == Enums::TypeHexa::Mud) return;
  for (auto& [colour, tiles] : dicHexaInTurn)
    if (colour == hexa->Branch) {
      if (!contains(tiles, hexa)) tiles.push_back(hexa);
      return;
    }
  dicHexaInTurn.push_back({hexa->Branch, {hexa}});
}

// A colour with no group yet counts as 0.
int32_t GameLogicBasic::CountInTurn(int32_t branch) const {
  for (auto& [colour, tiles] : dicHexaInTurn)
    if (colour == branch) return int32_t(tiles.size());
  return 0;
}

int32_t GameLogicBasic::getRealCountHexInListSkill() const {
  int32_t count = 0;
  for (HexaController* h : listHexaSkill) {
    // Look at what stands on the cell now, not at the listed tile: a cell emptied since then
    // counts nothing. Mud is left out, but ice counts here, unlike in addHexaToDictionary.
    HexaController* slot = at(h->GridX, h->GridY);
    if (slot && slot->TypeHexa != Enums::TypeHexa::Mud) ++count;
  }
  return count;
}

namespace {
// The height of a row band: the row's recorded height in column 0, or the head's own.
float bandHeight(const GameLogicBasic& board, HexaController* head) {
  const float yh = board.gridHexaPosition[0][size_t(head->GridY)].y;
  const float own = head->transform().position().y;
  return yh == own ? yh : own;
}
}  // namespace

// A vertical shape starts at the column's x and height 0, a horizontal one at the left screen edge
// at the head's height. Without a camera the edge falls back to 0, and other shapes get the
// origin.
qv::Vec2 GameLogicBasic::getStartPositionShape(HexaController* lastHex,
                                               Enums::TypeShapeSkill type) const {
  const CameraHelper* cam = CameraHelper::Instance();
  switch (type) {
    case Enums::TypeShapeSkill::Vertial:
      return {gridHexaPosition[size_t(lastHex->GridX)][0].x, 0};
    case Enums::TypeShapeSkill::Horizontal:
      return {cam ? cam->LeftWorldPoint : 0.0f, bandHeight(*this, lastHex)};
    default:
      return {0, 0};
  }
}

// The counterpart of getStartPositionShape, with the bottom and right screen edges. The last row
// is maxY(x) - 1 because columns can differ in length.
qv::Vec2 GameLogicBasic::getEndPositionShape(HexaController* lastHex,
                                             Enums::TypeShapeSkill type) const {
  const CameraHelper* cam = CameraHelper::Instance();
  const int32_t x = lastHex->GridX;
  switch (type) {
    case Enums::TypeShapeSkill::Vertial:
      return {gridHexaPosition[size_t(x)][size_t(maxY(x) - 1)].x, cam ? cam->BotWorldPoint : 0.0f};
    case Enums::TypeShapeSkill::Horizontal:
      return {cam ? cam->RightWorldPoint : 0.0f, bandHeight(*this, lastHex)};
    default:
      return {0, 0};
  }
}

// Sends lights from the head along its row, its column or both, as currentTypeShapeSkill says.
// Travel time grows with the number of cells to the edge, so an edge further away is reached
// later.
void GameLogicBasic::showTypeShapeSkill(HexaController* lastHex) {
  const int32_t x = lastHex->GridX, y = lastHex->GridY, h = maxY(x);
  const float yh = bandHeight(*this, lastHex);
  // Each end point lies one unit beyond the centre of the outermost cell, so the light runs past
  // the tile there.
  const qv::Vec3 left{gridHexaPosition[0][size_t(y)].x - 1, yh, 0};
  const qv::Vec3 right{gridHexaPosition[8][size_t(y)].x + 1, yh, 0};
  const qv::Vec3 top{gridHexaPosition[size_t(x)][0].x, gridHexaPosition[size_t(x)][0].y + 1, 0};
  const qv::Vec3 bot{gridHexaPosition[size_t(x)][size_t(h - 1)].x,
                     gridHexaPosition[size_t(x)][size_t(h - 1)].y - 1, 0};
  const qv::Vec3 from = lastHex->transform().position();
  // k is the number of cells to cross and must be above 0, which the conditions at the calls below
  // ensure.
  auto light = [&](qv::Vec3 end, int32_t k, bool sideways) {
    qv::GameObject* go = poolGet(NamePrefabConfig::BlueLightJump);
    go->transform().setLocalScale({1, 1, 1});
    go->transform().setLocalEulerAngles(sideways ? qv::Vec3{0, -90, 0} : qv::Vec3{-90, 0, 0});
    go->transform().setPosition(from);
    qv::tween::move(go->transform(), end, float(k) * DELTA_TIME_PER_HEX).setEase(qv::Ease::InCubic);
    // The light goes back to the pool TIME_TWEEN_HEX after it arrives, so it is not taken away in
    // mid-flight.
    poolGiveBack(go, float(k) * DELTA_TIME_PER_HEX + TIME_TWEEN_HEX);
  };
  const bool horizontal = currentTypeShapeSkill == Enums::TypeShapeSkill::Horizontal ||
                          currentTypeShapeSkill == Enums::TypeShapeSkill::HorAndVer;
  const bool vertical = currentTypeShapeSkill == Enums::TypeShapeSkill::Vertial ||
                        currentTypeShapeSkill == Enums::TypeShapeSkill::HorAndVer;
  if (horizontal) {
    // Columns run from 0 to 8. A head in column 2 sends a light over 2 cells to the left and 6 to
    // the right, and a head on the edge sends none that way.
    if (x > 0) light(left, x, true);
    if (x < 8) light(right, 8 - x, true);
  }
  if (vertical) {
    if (y > 0) light(top, y, false);
    if (y < h - 1) light(bot, h - 1 - y, false);
  }
}

void GameLogicBasic::clearShapeSkill() {
  if (effectShapeSkill1) poolGiveBack(effectShapeSkill1.get(), 0);
  if (effectShapeSkill2) poolGiveBack(effectShapeSkill2.get(), 0);
  // Emptying both references keeps a second call from giving the same object back to the pool
  // twice.
  effectShapeSkill1 = {};
  effectShapeSkill2 = {};
}

void GameLogicBasic::showEffectListEaten() {
  for (HexaController* h : listHexaSelect)
    h->RunShake();
  // A tile in both lists is told to shake twice, which merely restarts its shake.
  for (HexaController* h : listHexaSkill)
    h->RunShake();
}
