// Drawing a link: press, pointer steps, path search, feedback, release and cancel.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/board/BoardFigure.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/board/LineP2PEffect.h"
#include "game/shared/NamePrefabConfig.h"

namespace {
// Line templates without the effect component get one.
LineP2PEffect* lineEffectOf(qv::GameObject* line) {
  LineP2PEffect* fx = line->getComponent<LineP2PEffect>();
  return fx ? fx : line->addComponent<LineP2PEffect>();
}

template <class T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

BoardFigure* GameLogicBasic::getHeroByBranch(int32_t branch, bool arenaOpponent) const {
  const auto& list = arenaOpponent ? ListEnemyHero : ListMyHero;
  for (const auto& h : list)
    if (h && h->GetBranch() == branch) return h.get();
  return nullptr;
}

// Starts a link on the pressed tile and collects the tiles it may grow over. An opponent's press
// skips the input gates, leaves isDragging alone and is not sent to the server.
void GameLogicBasic::HandleMouseDown(HexaController* hexa, bool arenaOpponent) {
  if (!hexa) return;
  if (stepTutorial == 1 && !(hexa->GridX == 3 && hexa->GridY == 2)) return;
  if (stepTutorial == 2 && !(hexa->GridX == 1 && hexa->GridY == 2)) return;
  if (!arenaOpponent) {
    if (!AllowAction || isMoving || reshuffling_ || isEndGame || MoveStillShowing() ||
        !hexa->CanLink())
      return;
    isDragging = true;
  }
  heroInTurn = getHeroByBranch(hexa->Branch, arenaOpponent);
  stepPosDrag = pointerWorld_;
  listHexaLinked.clear();
  listHexaSelect.clear();
  listHexaSkill.clear();
  linkPath_.clear();
  setRecentCell(hexa);
  // The same-colour group, depth first; walls and states do not matter here.
  std::vector<HexaController*> stack{hexa};
  // The pressed tile is not entered up front; it gets in when a neighbour of its colour finds it.
  // A tile with no such neighbour leaves listHexaLinked empty, which showFocusBoard takes as the
  // sign to shake it.
  while (!stack.empty()) {
    HexaController* cur = stack.back();
    stack.pop_back();
    std::array<HexaController*, 6> n{};
    const int count = getAllNeighborInto(cur->GridX, cur->GridY, false, false, n);
    // Visit in neighbour order: push in reverse so the first neighbour is explored first.
    for (int i = count - 1; i >= 0; --i) {
      HexaController* nb = n[size_t(i)];
      // The list doubles as the visited mark, so each tile is pushed once and the loop ends.
      if (!nb || nb->Branch != hexa->Branch || contains(listHexaLinked, nb)) continue;
      listHexaLinked.push_back(nb);
      stack.push_back(nb);
    }
  }
  showFocusBoard(true, hexa);
  if (heroInTurn) heroInTurn->ShowEffectChanneling();
  if (!arenaOpponent) sendServerMouseDown(hexa);
}

// Tiles in listHexaLinked keep their image in both modes; when the list is empty, a call with show
// false resets the whole board.
void GameLogicBasic::showFocusBoard(bool show, HexaController* pressed) {
  forEachTile([&](HexaController* h) {
    if (contains(listHexaLinked, h)) return;
    if (show) {
      if (!contains(listHexaSkill, h)) h->showImage("_1");
    } else {
      h->showImage("");
    }
  });
  if (listHexaLinked.empty() && pressed) pressed->RunShake();
}

void GameLogicBasic::update() {
  if (!isDragging) return;
  const qv::Vec2 p = pointerWorld_;
  if (LineCenter && p.y >= LineCenter->position().y + 0.5f) {
    cancelDrag(true, false, true);
    sendServerMouseUp(false);
    return;
  }
  if (!recentHex) return;
  const float dx = p.x - stepPosDrag.x;
  const float dy = p.y - stepPosDrag.y;
  Enums::DirectionDrag dir;
  float d;
  // The longer axis wins and a tie goes to the vertical one: dx 0.5 with dy -0.5 gives Bot.
  if (std::fabs(dx) > std::fabs(dy)) {
    dir = dx > 0 ? Enums::DirectionDrag::Right : Enums::DirectionDrag::Left;
    d = dx;
  } else {
    dir = dy > 0 ? Enums::DirectionDrag::Top : Enums::DirectionDrag::Bot;
    d = dy;
  }
  // The distance is measured from stepPosDrag, which setRecentCell moves to the pointer on each
  // step, so every new tile needs a fresh 0.9 of ScaleTile of travel.
  if (std::fabs(d) >= GameStatic::ScaleTile * 0.9f) checkDirectionHexa(dir);
}

void GameLogicBasic::checkDirectionHexa(Enums::DirectionDrag direction) {
  if (!recentHex) return;
  const int32_t x = recentHex->GridX, y = recentHex->GridY;
  // Filled in order of preference: for Top and Bot the straight cell, then right, then left.
  // Sideways moves have no straight cell and try the upper one first.
  HexaController* candidates[3] = {nullptr, nullptr, nullptr};
  switch (direction) {
    case Enums::DirectionDrag::Top:
      candidates[0] = getCellTopMid(x, y);
      candidates[1] = getCellTopRight(x, y);
      candidates[2] = getCellTopLeft(x, y);
      break;
    case Enums::DirectionDrag::Bot:
      candidates[0] = getCellBotMid(x, y);
      candidates[1] = getCellBotRight(x, y);
      candidates[2] = getCellBotLeft(x, y);
      break;
    case Enums::DirectionDrag::Left:
      candidates[0] = getCellTopLeft(x, y);
      candidates[1] = getCellBotLeft(x, y);
      break;
    case Enums::DirectionDrag::Right:
      candidates[0] = getCellTopRight(x, y);
      candidates[1] = getCellBotRight(x, y);
      break;
  }
  HexaController* found = nullptr;
  for (HexaController* c : candidates)
    if (c && contains(listHexaLinked, c)) {
      found = c;
      break;
    }
  if (!found || !found->CanLink()) return;
  std::array<HexaController*, 6> n{};
  const int count = getAllNeighborInto(found->GridX, found->GridY, false, true, n);
  // Only the first count slots are filled, so the search stops there. The flags are the ones
  // getPathLinked uses, which keeps both ways of extending a link under the same neighbour rule.
  if (std::find(n.begin(), n.begin() + count, recentHex) == n.begin() + count) return;
  drawLinkCell(found, false);
}

void GameLogicBasic::HandleMouseEnter(HexaController* hexa) {
  if (!hexa || !AllowAction || isEndGame || !isDragging) return;
  const float now = qv::Time::realtimeSinceStartup();
  if (now - checkTimeRecentEnter < 0.02f) return;
  // Stamped before the tile is checked, so an entry refused below also holds back those in the
  // next 0.02 seconds.
  checkTimeRecentEnter = now;
  if (!hexa->CanLink() || !contains(listHexaLinked, hexa)) return;
  // A fast pointer can skip tiles, so the route from the current head is drawn tile by tile. It
  // leaves out the head, ends on hexa and is empty when no route exists.
  for (HexaController* h : getPathLinked(recentHex, hexa))
    drawLinkCell(h, false);
}

// Weights the longer side by 10 and the shorter by 4: dx 3 and dy 1 give 34, dx 1 and dy 1 give
// 14.
int32_t GameLogicBasic::GetDistance(const HexaController* a, const HexaController* b) {
  const int32_t dx = std::abs(a->GridX - b->GridX);
  const int32_t dy = std::abs(a->GridY - b->GridY);
  return dx > dy ? 10 * dx + 4 * dy : 10 * dy + 4 * dx;
}

// Searches outwards over tiles of one colour, with parentHex as the trail back. Costs never
// reorder the queue; a cheaper way to a tile still waiting only changes its cost and parent.
std::vector<HexaController*> GameLogicBasic::getPathLinked(HexaController* from,
                                                           HexaController* to) {
  std::vector<HexaController*> path;
  if (!from || !to) return path;
  // First in, first out; at most 50 tiles, so plain arrays beat any container here.
  std::array<HexaController*, 64> open{};
  std::array<bool, 64> inOpen{}, inClosed{};
  // Gives each cell its own slot, which holds as long as GridY stays below GridSizeY and the
  // result below 64.
  auto idx = [](const HexaController* h) {
    return size_t(h->GridX * GameStatic::GridSizeY + h->GridY);
  };
  size_t head = 0, tail = 0;
  open[tail++] = from;
  inOpen[idx(from)] = true;
  bool success = false;
  while (head < tail) {
    HexaController* cur = open[head++];
    inOpen[idx(cur)] = false;
    inClosed[idx(cur)] = true;
    if (cur->GridX == to->GridX && cur->GridY == to->GridY) {
      success = true;
      break;
    }
    std::array<HexaController*, 6> n{};
    const int count = getAllNeighborInto(cur->GridX, cur->GridY, false, true, n);
    for (int i = 0; i < count; ++i) {
      HexaController* nb = n[size_t(i)];
      if (!nb || nb->Branch != from->Branch || inClosed[idx(nb)]) continue;
      const int32_t c = cur->gCost + GetDistance(cur, nb);
      if (c < nb->gCost || !inOpen[idx(nb)]) {
        nb->gCost = c;
        nb->parentHex = cur;
        if (!inOpen[idx(nb)]) {
          if (tail < open.size()) open[tail++] = nb;
          inOpen[idx(nb)] = true;
        }
      }
    }
  }
  if (!success) return path;
  HexaController* cur = to;
  int guard = 0;
  // Walks back from the target and stops at from, which is therefore not in the path; guard ends
  // the walk after 64 steps if the parents never lead there.
  while (cur && !(cur->GridX == from->GridX && cur->GridY == from->GridY) && guard++ < 64) {
    path.push_back(cur);
    cur = cur->parentHex;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void GameLogicBasic::setRecentCell(HexaController* hexa) {
  stepPosDrag = pointerWorld_;
  recentHex = hexa;
  // Records each visit, repeats included, while listHexaSelect below holds a tile once.
  linkPath_.push_back({hexa->GridX, hexa->GridY});
  for (HexaController* h : listHexaLinked)
    h->ScaleToDefault();
  hexa->ScaleToFocus();
  // A tile entered again moves to the end: A, B, C followed by B becomes A, C, B and the length
  // stays 3.
  auto it = std::find(listHexaSelect.begin(), listHexaSelect.end(), hexa);
  if (it != listHexaSelect.end()) listHexaSelect.erase(it);
  listHexaSelect.push_back(hexa);
  const size_t n = listHexaSelect.size();
  GameStatic::RatioShakeHexagon = n < 5 ? 0.005f : (n < 7 ? 0.01f : 0.015f);
  currentValueInTurn = 1;
  // The thresholds are tested from level 3 down, so a long link gets the shape of the highest
  // level it reaches.
  if (int32_t(n) >= HexaController::ACTIVE_SKILL_LEVEL_3) {
    currentTypeShapeSkill = Enums::TypeShapeSkill::HorAndVer;
    addListToListSkill(getListHorizontalAndVertical(hexa));
  } else if (int32_t(n) >= HexaController::ACTIVE_SKILL_LEVEL_2) {
    currentTypeShapeSkill = Enums::TypeShapeSkill::Horizontal;
    addListToListSkill(getListHorizontal(hexa));
  } else if (int32_t(n) >= HexaController::ACTIVE_SKILL_LEVEL_1) {
    currentTypeShapeSkill = Enums::TypeShapeSkill::Vertial;
    addListToListSkill(getListVertical(hexa));
  }
  for (HexaController* h : listHexaSelect)
    h->RunShake();
  for (HexaController* h : listHexaSkill)
    h->RunShake();
}

// Sorting the two traces makes the key the same in both directions: traces b and a give a-b either
// way, so a pair of tiles shares one line.
std::string GameLogicBasic::pairKey(const HexaController* a, const HexaController* b) {
  std::string ka = a->GetTrace(), kb = b->GetTrace();
  if (kb < ka) std::swap(ka, kb);
  return ka + "-" + kb;
}

void GameLogicBasic::drawLinkCell(HexaController* hexa, bool arenaOpponent) {
  if (!hexa) return;
  // The line must be handled before setRecentCell, which replaces recentHex, the tile the line
  // starts from.
  if (recentHex) {
    const std::string key = pairKey(recentHex, hexa);
    auto it = pairsEffectLinked.find(key);
    if (it == pairsEffectLinked.end() || !it->second) {
      qv::GameObject* line = poolGet(NamePrefabConfig::LightningLinked);
      line->transform().setLocalScale({1, 1, 1});
      line->setName("LightningLinkedLightningLinked");
      lineEffectOf(line)->StartLine(recentHex->transform().position(),
                                    hexa->transform().position());
      pairsEffectLinked[key] = qv::ObjRef<qv::GameObject>(line);
    }
    recentHex->ScaleToDefault();
  }
  setRecentCell(hexa);
  const std::vector<HexaController*> eaten = mergeToFinalList();
  // The old colours are kept because the groups are rebuilt from scratch; a colour that has
  // dropped out loses its channeling effect.
  std::vector<int32_t> before;
  for (auto& [colour, tiles] : dicHexaInTurn)
    before.push_back(colour);
  dicHexaInTurn.clear();
  for (HexaController* h : eaten)
    addHexaToDictionary(h);
  for (int32_t colour : before)
    if (CountInTurn(colour) == 0)
      if (BoardFigure* f = getHeroByBranch(colour, arenaOpponent)) f->DestroyEffectChanneling();
  int32_t totalDamage = 0;
  const float damage = heroInTurn ? heroInTurn->GetDamageByLevel() : 0.0f;
  for (auto& [colour, tiles] : dicHexaInTurn) {
    BoardFigure* f = getHeroByBranch(colour, arenaOpponent);
    if (!f) continue;
    // Each colour is cut to a whole number by itself: 3 tiles at value 1 and damage 2.5 give 7,
    // and two such groups 14, not 15. The damage of heroInTurn is used for every colour.
    totalDamage += int32_t(float(tiles.size()) * currentValueInTurn * damage);
    f->ShowEffectChanneling();
  }
  if (!arenaOpponent) sendServerMouseDrag(hexa);
  if (listHexaSelect.size() > 2) showOpponentEffectedWhenAction(totalDamage, arenaOpponent);
  // Runs before startShapeLines, which overwrites the references to the earlier lines.
  clearShapeSkill();
  if (!listHexaSkill.empty()) startShapeLines(hexa);
}

void GameLogicBasic::startShapeLines(HexaController* head) {
  const qv::Vec3 marker = head->transform().position();
  auto start = [&](Enums::TypeShapeSkill type) {
    qv::GameObject* line = poolGet(NamePrefabConfig::LightningLinked1);
    LineP2PEffect* fx = lineEffectOf(line);
    fx->StartLine(getStartPositionShape(head, type), getEndPositionShape(head, type));
    fx->UpdateParticle(marker);
    return qv::ObjRef<qv::GameObject>(line);
  };
  if (currentTypeShapeSkill == Enums::TypeShapeSkill::HorAndVer) {
    effectShapeSkill1 = start(Enums::TypeShapeSkill::Vertial);
    effectShapeSkill2 = start(Enums::TypeShapeSkill::Horizontal);
  } else {
    effectShapeSkill1 = start(currentTypeShapeSkill);
  }
}

void GameLogicBasic::HandleMouseUp(HexaController*, bool arenaOpponent) {
  // Tutorial step 2 needs 9 tiles and step 1 needs 3; a shorter link is dropped and the step
  // stays.
  if (stepTutorial == 2 && listHexaSelect.size() < 9) {
    cancelDrag(true, false, false);
    return;
  }
  if (stepTutorial == 1 && listHexaSelect.size() <= 2) {
    cancelDrag(true, false, false);
    return;
  }
  if (stepTutorial != 0) removeStepTutorial();
  if (!arenaOpponent && (!AllowAction || isEndGame)) return;
  // Ends the drag but keeps listHexaSelect, listHexaSkill and dicHexaInTurn, which the size test
  // and the eating below still need.
  cancelDrag(false, false, false);
  bool made = false;
  if (listHexaSelect.size() < 3) {
    cancelDrag(true, false, true);
  } else {
    made = true;
    // Blocks new presses; showTweenAdd clears it once the refill has landed.
    isMoving = true;
    SetAllowAction(false);
    callActionEatAllHexa(arenaOpponent);
  }
  if (!arenaOpponent) sendServerMouseUp(made);
}

void GameLogicBasic::cancelDrag(bool isClear, bool arenaOpponent, bool isFocusBoard) {
  clearShapeSkill();
  for (HexaController* h : listHexaSkill)
    h->StopShake(true);
  for (HexaController* h : listHexaSelect)
    h->StopShake(true);
  if (!isClear) {
    clearRecentDrag(isFocusBoard);
    return;
  }
  listHexaSkill.clear();
  listHexaSelect.clear();
  if (heroInTurn) {
    BoardFigure* target = heroInTurn->GetHeroTarget();
    if (target && target->GetTargetPoint()) target->GetTargetPoint()->ShowCurrentHealthBard();
  }
  clearRecentDrag(isFocusBoard);
  for (auto& [colour, tiles] : dicHexaInTurn)
    if (BoardFigure* f = getHeroByBranch(colour, arenaOpponent)) f->DestroyEffectChanneling();
  // Handled apart from the groups, because after a press with no further step dicHexaInTurn may
  // have no entry for this figure.
  if (heroInTurn) heroInTurn->DestroyEffectChanneling();
  heroInTurn = nullptr;
  dicHexaInTurn.clear();
}

void GameLogicBasic::clearRecentDrag(bool isFocusBoard) {
  if (recentHex) recentHex->ScaleToDefault();
  isDragging = false;
  // Comes before the list is cleared, since showFocusBoard reads listHexaLinked to pick the tiles
  // to set back.
  if (isFocusBoard) showFocusBoard(false, nullptr);
  listHexaLinked.clear();
  recentHex = nullptr;
  for (auto& [key, line] : pairsEffectLinked)
    if (line) poolGiveBack(line.get(), 0);
  pairsEffectLinked.clear();
}
