// A kept battle continued: the journal is played again on the rules core and the battle is shown
// where it stood (BattleResume).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/battle/BattleResume.h"
#include "game/battle/GameManager.h"
#include "game/battle/HeroController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/TargetPoint.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/shared/GameStatic.h"

namespace rules = qv::rules;

void GameManager::saveResume() {
  if (battle_ && !isEndGame) BattleResume::Save(*battle_, recordsHash_, seedIssued_);
}

bool GameManager::resumeRules() {
  rules::Battle rebuilt = *battle_;
  const std::vector<rules::Link>& journal = resume_->file.journal;
  for (size_t i = 0; i < journal.size(); ++i) {
    rules::Result<rules::MoveOutcome> move = rebuilt.apply(journal[i]);
    if (!move) {
      qv::Log::error("battle resume: move " + std::to_string(i + 1) + " of the kept battle is " +
                     "refused (" + move.refusal().message + "); the battle starts afresh");
      BattleResume::Clear();
      resume_.reset();
      return false;
    }
  }
  battle_.emplace(std::move(rebuilt));
  // The board lands as the last move left it, and its first end of turn is the one that move
  // already took: nothing is decided until the next move.
  rules::MoveOutcome landing;
  rules::Event end;
  end.type = rules::EventType::EndOfTurn;
  landing.events.push_back(end);
  script_.reset(std::move(landing));
  verifyPending_ = true;
  const rules::Board board = battle_->board();
  firstBoardProvider = [board](GameLogicBasic& view) {
    for (int32_t x = 0; x < GameStatic::GridSizeX; ++x)
      for (int32_t y = 0; y < rules::HexGrid::height(x); ++y) {
        const rules::Blocker& b = board.blocker(x, y);
        if (b.present)
          for (int32_t side = 1; side <= 6; ++side)
            if (const int32_t turns = b.turns[size_t(side - 1)]; turns > 0) {
              // One more turn: the landing's end of turn counts every wall down once.
              view.initBlocker(x, y, side, turns + 1);
              view.blockerAt(x, y)->UpdateBlockByIndex(side, turns + 1);
            }
        const rules::Tile& t = board.tile(x, y);
        if (!t.present) continue;
        HexaController* tile =
            view.initHexa(x, y, UtilitiesBoard::GetCellPosition(x, y - GameLogicBasic::maxY(x)),
                          t.colour, Enums::TypeHexa::Normal);
        view.addPathTween(tile, UtilitiesBoard::GetCellPosition(x, y));
        if (t.state == Enums::TypeHexa::Freeze) tile->FreezeHex();
        if (t.state == Enums::TypeHexa::Mud) tile->MudHex(false);
      }
  };
  qv::Log::info("battle resume: node " + std::to_string(node_) + " rebuilt after " +
                std::to_string(journal.size()) + " moves");
  return true;
}

void GameManager::showResumed() {
  const rules::Battle& b = *battle_;
  turnOfGame = b.turnsLeft();
  showTurnRemain();
  if (PlayerController) {
    PlayerController->Hp = b.playerHp();
    PlayerController->InitShowInfo();
  }
  const rules::BattleResult r = b.result();
  ShowExpStorage(r.expStorage);
  ShowGold(r.gold);
  // The bosses killed are gone; the one fighting walks in with its HP and its counter.
  const int32_t current = std::clamp(b.bossIndex(), 1, std::max(1, b.bossCount()));
  indexBoss = current;
  HeroController* fighting = nullptr;
  for (size_t i = 0; i < ListEnemyHero.size() && int32_t(i) < b.bossCount(); ++i) {
    auto* boss = static_cast<HeroController*>(ListEnemyHero[i].get());
    if (!boss) continue;
    const rules::BossState& state = b.boss(int32_t(i) + 1);
    const bool shown = int32_t(i) + 1 == current;
    boss->gameObject()->setActive(shown);
    if (TargetPoint* gauge = boss->GetGauge()) {
      gauge->hp = state.hp;
      gauge->ShowCurrentHealthBard();
      gauge->ResetValue();
      for (int32_t k = 0; k < state.counter; ++k)
        gauge->CheckReduceIdleMoving();
    }
    if (shown) fighting = boss;
  }
  if (fighting && current > 1) {
    qv::tween::moveX(fighting->transform(), fighting->PositionFinal.x, 0.5f)
        .setEase(qv::Ease::Linear)
        .setDelay(0.2f);
    for (auto& h : ListMyHero)
      if (auto* hero = dynamic_cast<HeroController*>(h.get())) hero->SetHeroTarget(fighting);
  }
  showBossRemain(GetCountBoss() - indexBoss + 1);
  // A battle decided by its last move reports its end now (the app was killed before it did).
  if (b.over()) {
    qv::ObjRef<GameManager> self(this);
    qv::tween::delayedCall(1.0f, [self] {
      GameManager* me = self.get();
      if (me && !me->isEndGame && me->battle_)
        me->showEndGame(me->battle_->result().status == rules::BattleStatus::Won);
    });
  }
}
