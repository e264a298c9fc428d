// Boss skills on the board and the ending that hands the turn back.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardFigure.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/shared/NamePrefabConfig.h"

namespace tween = qv::tween;

// Fades the mask in and then runs callBack. Without a mask the callback runs at once, so a
// sequence waiting on it still goes on.
void GameLogicBasic::ShowFullMask(std::function<void()> callBack) {
  if (!spriteFullMask) {
    if (callBack) callBack();
    return;
  }
  qv::Color c = spriteFullMask->color;
  // Make it transparent before it is activated, or it would show at its old opacity for a moment
  // before fading in.
  c.a = 0;
  spriteFullMask->color = c;
  spriteFullMask->gameObject()->setActive(true);
  spriteFullMask->setSortingOrder(10);
  tween::fade(*spriteFullMask, 1.0f, 0.3f).onComplete([callBack] {
    if (callBack) callBack();
  });
}

void GameLogicBasic::HideFullMask() {
  if (!spriteFullMask) return;
  qv::ObjRef<qv::SpriteRenderer> mask(spriteFullMask);
  // The mask is switched off only after the fade has ended. It may have been destroyed by then,
  // hence the check.
  tween::fade(*spriteFullMask, 0.0f, 0.3f).onComplete([mask] {
    if (mask) mask->gameObject()->setActive(false);
  });
}

// Casts one boss skill. Every path, the unknown id included, has to end in
// checkHeroCallBackAfterSkill, which runs the boss's callback. The direct skills start that
// routine themselves, and the heal starts it when its last tile has arrived.
void GameLogicBasic::ActiveSkill(BoardFigure* hero, int32_t skillId) {
  beginBossAction(skillId);
  switch (skillId) {
    case 0:
      ActiveSkill0(hero);
      break;
    case 1:
      ActiveSkill1(hero);
      break;
    case 2:
      ActiveSkill2(hero);
      break;
    case 3:
      ActiveSkill3(hero);
      break;
    case 4:
      ActiveSkill4(hero);
      break;
    case 10000:
      ActiveSkillAnVienHoiMau(hero);
      break;
    default:
      // Unknown skill: nothing is cast, but the turn must go on.
      qv::Log::warning("ActiveSkill: unknown skill id " + std::to_string(skillId));
      checkBoardAfterSkill();
      startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(hero)));
      break;
  }
}

void GameLogicBasic::ActiveSkill0(BoardFigure* boss) {
  // The damage is rounded down to a whole number, so 12.7 becomes 12, and a missing boss deals 0.
  const int32_t d = boss ? int32_t(std::floor(boss->GetDamage())) : 0;
  OpponentDamageInTurn = d;
  if (boss) {
    boss->SetAttackShowDamage(d > 0);
    // The plain attack shoots even at 0 damage, whereas skills 1 to 4 shoot only when their data
    // has damage above 0. The turn's damage is stored before the shot in each case.
    boss->ShootSkill();
  }
  checkBoardAfterSkill();
  startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(boss)));
}

// Draws the column first because the row's range depends on its height. Cells are therefore not
// equally likely: with even draws, a given cell in a column of 5 comes up more often than one in a
// column of 7. An empty cell gives null.
HexaController* GameLogicBasic::getRandomHexa() {
  const int32_t x = boardRng_.rangeExclusive(0, GameStatic::GridSizeX);
  const int32_t y = boardRng_.rangeExclusive(0, maxY(x));
  return at(x, y);
}

// Null means there was no tile to choose, and the caller then throws nothing.
HexaController* GameLogicBasic::drawFreeTile() {
  const qv::rules::Cell c = chooseFreeTile();
  return c.valid() ? at(c.x, c.y) : nullptr;
}

void GameLogicBasic::checkBoardAfterSkill() {
  // The one move check after a boss's action, on the board as the action left it: a skill can
  // leave it without a link (mud, walls), and then it is reshuffled as a settled board is. A
  // board without tiles has nothing to shuffle.
  bool hasTiles = false;
  forEachTile([&](HexaController*) { hasTiles = true; });
  // The move search comes last, so a finished game or an empty board skips it.
  if (!isEndGame && hasTiles && !decideHasMove())
    checkTrueBoard();
  else
    SetAllowAction(true);
}

// Shared by the ice and mud skills. If the skill is inactive or no tile is free, nothing is
// thrown, but damage, sound, the move check and the callback still follow.
void GameLogicBasic::freezeOrMudSkill(BoardFigure* boss, int32_t skillId, bool mud) {
  const DataSkill skill = GetDataSkillGamePlay(skillId);
  // Mud can take the last link: the move check waits for the clod to land.
  bool checkAtLanding = false;
  if (skill.IsActive) {
    if (HexaController* tile = drawFreeTile()) {
      checkAtLanding = mud;
      qv::GameObject* ball =
          makeCopy(mud ? NamePrefabConfig::MudFly : NamePrefabConfig::IceBall, nullptr);
      ball->transform().setPosition(boss ? boss->GetTransformSourceProject() : qv::Vec3{});
      // The tile, the ball and the board can each disappear during the half second of flight, so
      // the landing code checks each one separately.
      qv::ObjRef<HexaController> target(tile);
      qv::ObjRef<qv::GameObject> ballRef(ball);
      qv::ObjRef<GameLogicBasic> self(this);
      // Counts effects still in the air. It is raised before the flight starts and lowered first
      // thing at landing, so the clod no longer counts as pending when the move check runs.
      ++pendingEffects_;
      tween::move(ball->transform(), tile->transform().position(), 0.5f)
          .onComplete([self, target, ballRef, mud] {
            if (GameLogicBasic* board = self.get()) --board->pendingEffects_;
            if (ballRef) qv::destroy(ballRef.get());
            if (HexaController* h = target.get()) {
              if (mud)
                h->MudHex(true);
              else
                h->FreezeHex();
            }
            if (mud)
              if (GameLogicBasic* board = self.get()) board->checkBoardAfterSkill();
          });
    }
  }
  if (mud) playBoardSound("Boss_Skill");
  if (boss) boss->SetAttackShowDamage(skill.Damage > 0);
  if (skill.Damage > 0) {
    OpponentDamageInTurn = skill.Damage;
    if (boss) boss->ShootSkill();
  }
  if (!mud) playBoardSound("Boss_Skill");
  // With a clod in flight, the landing does this check. Checking here as well would judge the
  // board before the mud is on it.
  if (!checkAtLanding) checkBoardAfterSkill();
  // The routine waits 1 s and the flight takes 0.5 s, so the ball should have landed before the
  // boss's callback runs.
  startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(boss)));
}

void GameLogicBasic::ActiveSkill1(BoardFigure* boss) {
  freezeOrMudSkill(boss, 1, false);
}

void GameLogicBasic::ActiveSkill2(BoardFigure* boss) {
  freezeOrMudSkill(boss, 2, true);
}

// Deals damage only and leaves the tiles as they are. OpponentDamageInTurn is left alone when the
// skill has no damage.
void GameLogicBasic::ActiveSkill3(BoardFigure* boss) {
  const DataSkill skill = GetDataSkillGamePlay(3);
  if (skill.Damage > 0) {
    OpponentDamageInTurn = skill.Damage;
    if (boss) boss->ShootSkill();
  }
  playBoardSound("Boss_Skill");
  checkBoardAfterSkill();
  startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(boss)));
}

void GameLogicBasic::ActiveSkill4(BoardFigure* boss) {
  const DataSkill skill = GetDataSkillGamePlay(4);
  if (skill.Damage > 0) {
    OpponentDamageInTurn = skill.Damage;
    if (boss) boss->ShootSkill();
  }
  if (skill.IsActive) {
    qv::rules::Cell cell;
    Enums::DirectionHex side;
    if (chooseWallPosition(&cell, &side)) {
      // DirectionHex counts sides from 0 and the blocker from 1, hence the + 1: side 3 becomes 4,
      // the bottom wall.
      initBlocker(cell.x, cell.y, int32_t(side) + 1, skill.TurnRemain);
    } else {
      qv::Log::warning("ActiveSkill4: no free wall position after " +
                       std::to_string(kMaxWallDraws) + " draws; no wall cast");
    }
  }
  playBoardSound("Boss_Skill");
  checkBoardAfterSkill();
  startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(boss)));
}

// Takes tiles off the board and flies them to the current target figure, healing the boss as each
// one arrives. The refill and the boss's callback wait for the last tile in the list.
void GameLogicBasic::ActiveSkillAnVienHoiMau(BoardFigure* boss) {
  qv::Log::info(std::string("bossAction ") + (boss ? boss->gameObject()->name() : "null"));
  // 3 to 6 uncovered tiles (a covered tile would leave its cover behind).
  std::vector<HexaController*> picked;
  for (const qv::rules::Cell c : chooseHealTiles())
    if (HexaController* h = at(c.x, c.y)) picked.push_back(h);
  qv::Log::info("countVien " + std::to_string(picked.size()));
  // Hit points per tile that arrives: 3 tiles give 150 and 6 give 300.
  constexpr int32_t kHeal = 50;
  isMoving = true;
  // With no tile in flight, no arrival would ever go on with the turn, so the refill and the
  // callback routine start here.
  if (picked.empty()) {
    dropCell();
    startRoutine(checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure>(boss)));
    return;
  }
  qv::ObjRef<GameLogicBasic> self(this);
  qv::ObjRef<BoardFigure> bossRef(boss);
  for (size_t i = 0; i < picked.size(); ++i) {
    HexaController* h = picked[i];
    // Marks the one tile whose arrival goes on with the turn, so that the refill starts once and
    // not once per tile.
    const bool lastTile = i + 1 == picked.size();
    h->ScaleToDefault();
    h->SetToTop();
    // Copy the position and colour while the tile still belongs to its cell. After RemoveCell the
    // pool may hand it out again, so the flight works with these copies and not with the tile.
    const qv::Vec3 pos = h->transform().position();
    const int32_t branch = h->Branch;
    qv::GameObject* burst = poolGet(getTypeEffectExploActive(branch));
    burst->transform().setPosition(pos);
    burst->transform().setLocalScale({0.6f, 0.6f, 0.6f});
    poolGiveBack(burst, 0.5f);
    BoardFigure* targetFigure = getCurrentHeroTarget();
    const qv::Vec3 target = targetFigure ? targetFigure->transform().position() : qv::Vec3{};
    // RemoveCell gives the tile back to the pool and empties its cell.
    RemoveCell(h->GridX, h->GridY);
    // The target point is fixed at launch, so the flash appears there even if the figure has
    // moved. The heal number is shown at the boss's position on arrival.
    ActionEffectMoving(branch, pos, target, 8, [self, bossRef, branch, target, lastTile] {
      GameLogicBasic* board = self.get();
      if (!board) return;
      qv::GameObject* flash = board->poolGet(getTypeEffectAbsorbAttack(branch));
      flash->transform().setPosition({target.x, target.y + 0.1f, target.z});
      flash->transform().setLocalScale({0.5f, 0.5f, 0.5f});
      board->poolGiveBack(flash, 1.0f);
      if (BoardFigure* b = bossRef.get()) {
        b->ShowEffectHitPoint(kHeal, b->transform().position());
        if (IBoardTargetPoint* gauge = b->GetTargetPoint()) gauge->BuffHitPoint(kHeal);
      }
      if (lastTile) {
        board->dropCell();
        board->startRoutine(board->checkHeroCallBackAfterSkill(bossRef));
      }
    });
  }
}

// Goes through the heroes in list order and returns the first target that is still alive, or null
// if there is none. The heal then aims at the origin.
BoardFigure* GameLogicBasic::getCurrentHeroTarget() const {
  for (const auto& h : ListMyHero) {
    if (!h) continue;
    BoardFigure* t = h->GetHeroTarget();
    if (t && !t->IsDie()) return t;
  }
  return nullptr;
}

qv::Routine GameLogicBasic::checkHeroCallBackAfterSkill(qv::ObjRef<BoardFigure> boss) {
  // The move check ran where the action ended (checkBoardAfterSkill); the heal's refill runs
  // its own at the end of its turn.
  qv::Log::info("before check hero cb");
  co_await qv::WaitForSeconds(1.0f);
  qv::Log::info("checkHeroCallBackAfterSkill");
  if (BoardFigure* b = boss.get()) {
    if (b->HandleCallback) {
      // Call a copy: the callback may set or clear HandleCallback itself, which would destroy the
      // function while it is running.
      auto cb = b->HandleCallback;
      cb();
      // The callback may have destroyed the boss, so look it up again before touching it.
      if (BoardFigure* still = boss.get()) still->HandleCallback = nullptr;
    }
  }
}
