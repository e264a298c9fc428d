// Resolving a move: eating the link and the shape cells, orbs to the figures, the attack.
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "game/board/AppearImage.h"
#include "game/board/BoardFigure.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/effects/ObjectMoving.h"
#include "game/shared/NamePrefabConfig.h"

// Turns a finished link into an attack. runActionEatAllHexa eats the linked tiles one at a time
// and then the shape cells in one go; each passes through runActionOneHexa, which clears the tile
// or its cover and may send an orb to the figure of its colour. The isComplete flag travels with
// the last tile, and when its orb arrives, or at once if it sends none, checkHeroAttack makes the
// figures attack and starts the drop. Orbs arrive later, so their callbacks check that the board
// and figure still exist.
std::string GameLogicBasic::getTypeEffectActive(int32_t br) {
  return NamePrefabConfig::EffectActiveOf(br);
}
std::string GameLogicBasic::getTypeEffectExploActive(int32_t br) {
  return NamePrefabConfig::EffectExploActiveOf(br);
}
std::string GameLogicBasic::getTypeEffectAbsorbAttack(int32_t br) {
  return NamePrefabConfig::EffectAbsorbAttackOf(br);
}

// Limits are tested from the highest down, so the first match is the right band: 12 fails the test
// for 13 and gives text_10-12. Below 7 the empty name means no praise is shown.
std::string GameLogicBasic::PraiseSprite(int32_t t) {
  if (t >= 21) return "text_21";
  if (t >= 16) return "text_16-20";
  if (t >= 13) return "text_13-15";
  if (t >= 10) return "text_10-12";
  if (t >= 7) return "text_7-9";
  return "";
}

void GameLogicBasic::callActionEatAllHexa(bool arenaOpponent) {
  startRoutine(runActionEatAllHexa(arenaOpponent));
}

qv::Routine GameLogicBasic::runActionEatAllHexa(bool arenaOpponent) {
  const int32_t L = int32_t(listHexaSelect.size());
  HexaController* last = nullptr;
  while (!listHexaSelect.empty()) {
    HexaController* tile = listHexaSelect.front();
    // Erased before the call below, so an empty list there marks this tile as the last one. It
    // only counts as the end of the turn when no shape cells follow.
    listHexaSelect.erase(listHexaSelect.begin());
    last = tile;
    runActionOneHexa(tile, listHexaSelect.empty() && listHexaSkill.empty(), false, arenaOpponent);
    co_await qv::WaitForSeconds(DELTA_TIME_PER_HEX);
  }
  if (!listHexaSkill.empty() && last) {
    showTypeShapeSkill(last);
    co_await qv::WaitForSeconds(DELTA_TIME_PER_HEX);
    const int32_t total = getRealCountHexInListSkill();
    // With no shape cell to carry isComplete, the attack is started here, and the early return
    // skips the praise.
    if (total == 0) {
      co_await qv::WaitForSeconds(DELTA_TIME_PER_HEX);
      checkHeroAttack(arenaOpponent);
      co_return;
    }
    int32_t n = 0;
    const std::vector<HexaController*> cells = listHexaSkill;
    for (HexaController* h : cells) {
      // The grid tells what is on the cell now: a shape cell that was also linked may already be
      // empty, and it must not raise n, or n would reach total too early.
      HexaController* slot = at(h->GridX, h->GridY);
      if (!slot) continue;
      ++n;
      runActionOneHexa(slot, n == total, true, arenaOpponent);
    }
  }
  // Linked and shape cells count together: 8 linked and 5 shape cells make 13, which picks
  // text_13-15.
  const std::string praise = PraiseSprite(L + int32_t(listHexaSkill.size()));
  if (!praise.empty() && last) {
    qv::GameObject* go = poolGet(NamePrefabConfig::AppearImagePrefab);
    go->transform().setPosition(last->transform().position());
    go->transform().setLocalScale({1, 1, 1});
    if (auto* img = appearImageOf(go)) {
      std::shared_ptr<qv::Sprite> sprite =
          GamePlayAtlas ? GamePlayAtlas->getSprite(praise) : nullptr;
      img->StartEffect(sprite, nullptr, true, praise);
    }
  }
}

void GameLogicBasic::runActionOneHexa(HexaController* tile, bool isComplete, bool isDrag,
                                      bool arenaOpponent) {
  // Read before RemoveCell, which may hand the tile back to the pool; the burst and the orb both
  // start from here.
  const qv::Vec3 pos = tile->transform().position();
  qv::GameObject* burst = poolGet(getTypeEffectExploActive(tile->Branch));
  poolGiveBack(burst, 0.5f);
  burst->transform().setLocalScale({0.6f, 0.6f, 0.6f});
  burst->transform().setPosition(pos);
  addHexaToDictionary(tile);
  BoardFigure* figure = getHeroByBranch(tile->Branch, arenaOpponent);
  // Only linked tiles wash mud off their neighbours and play the sound; shape cells come with
  // isDrag set and skip both.
  if (!isDrag) {
    std::array<HexaController*, 6> n{};
    const int count = getAllNeighborInto(tile->GridX, tile->GridY, true, false, n);
    for (int i = 0; i < count; ++i)
      if (n[size_t(i)]->TypeHexa == Enums::TypeHexa::Mud) n[size_t(i)]->RemoveMudHex();
    playBoardSound("piece_Buzz");
  }
  const int32_t branch = tile->Branch;
  RemoveCell(tile->GridX, tile->GridY);
  const bool covered =
      tile->TypeHexa == Enums::TypeHexa::Mud || tile->TypeHexa == Enums::TypeHexa::Freeze;
  if (!covered && figure) {
    qv::ObjRef<BoardFigure> fig(figure);
    qv::ObjRef<GameLogicBasic> self(this);
    const qv::Vec3 target = figure->transform().position();
    ActionEffectMoving(branch, pos, target, 8, [self, fig, branch, isComplete, arenaOpponent] {
      GameLogicBasic* board = self.get();
      if (!board) return;
      if (BoardFigure* f = fig.get()) {
        qv::GameObject* flash = board->poolGet(getTypeEffectAbsorbAttack(branch));
        board->poolGiveBack(flash, 1.0f);
        flash->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        const qv::Vec3 fp = f->transform().position();
        flash->transform().setPosition({fp.x, fp.y + 0.1f, fp.z});
      }
      // Stands outside the figure check, so the turn goes on even if the figure has gone while the
      // orb was flying.
      if (isComplete) board->checkHeroAttack(arenaOpponent);
    });
  } else if (isComplete) {
    checkHeroAttack(arenaOpponent);
  }
}

// A frozen tile has its freeze removed, stays in the grid and counts as one removal; a plain tile
// goes to the pool and leaves its cell null. An empty cell changes nothing.
void GameLogicBasic::RemoveCell(int32_t x, int32_t y) {
  HexaController* tile = at(x, y);
  if (!tile) return;
  if (tile->TypeHexa == Enums::TypeHexa::Freeze) {
    tile->RemoveFreeze();
  } else if (tile->TypeHexa == Enums::TypeHexa::Mud) {
    // The tile leaves, and counts, when its cover has gone (once, however often it is washed).
    tile->RemoveMudHex();
    return;
  } else {
    poolGiveBack(tile->gameObject(), 0);
    gridHexa[size_t(x)][size_t(y)] = nullptr;
  }
  countHextRemove++;
}

qv::GameObject* GameLogicBasic::showEffectMoving(int32_t branch, qv::Vec3 position, qv::Vec3 target,
                                                 qv::Vec3& targetPosition) {
  qv::GameObject* orb = poolGet(getTypeEffectActive(branch));
  // Kept inactive while it is placed, so the pooled orb does not show at its previous spot.
  orb->setActive(false);
  orb->transform().setLocalScale({0.1f, 0.1f, 0.1f});
  orb->transform().setPosition(position);
  orb->setActive(true);
  orb->transform().setLocalEulerAngles(
      {0, 0, float(qv::Random::visual().rangeExclusive(-360, 360))});
  targetPosition = {target.x, target.y + 0.2f, target.z};
  return orb;
}

void GameLogicBasic::ActionEffectMoving(int32_t branch, qv::Vec3 position, qv::Vec3 target,
                                        float speed, std::function<void()> onComplete) {
  qv::Vec3 dest;
  qv::GameObject* orb = showEffectMoving(branch, position, target, dest);
  ObjectMoving* mover = orb->getComponent<ObjectMoving>();
  if (!mover) mover = orb->addComponent<ObjectMoving>();
  qv::ObjRef<GameLogicBasic> self(this);
  qv::ObjRef<qv::GameObject> orbRef(orb);
  mover->MovingToTarget(
      dest, orb, speed,
      [self, orbRef, onComplete] {
        if (GameLogicBasic* board = self.get())
          if (orbRef) board->poolGiveBack(orbRef.get(), 0.2f);
        // Called even when the board or the orb has gone, so the caller's callback has to check
        // for that itself.
        if (onComplete) onComplete();
      },
      nullptr);
}

void GameLogicBasic::checkHeroAttack(bool arenaOpponent) {
  callHeroAttack(arenaOpponent);
  startRoutine(coroutineDrop());
}

void GameLogicBasic::callHeroAttack(bool arenaOpponent) {
  const size_t k = dicHexaInTurn.size();
  for (size_t i = 0; i < k; ++i) {
    BoardFigure* f = getHeroByBranch(dicHexaInTurn[i].first, arenaOpponent);
    if (!f) continue;
    f->SetCountPiece(int32_t(dicHexaInTurn[i].second.size()));
    f->HeroAttack();
    f->DestroyEffectChanneling();
    // Marks the last colour group only: with three groups, the one at index 2.
    if (i + 1 == k) f->SetAttackShowDamage(true);
  }
}
