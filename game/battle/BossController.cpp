/*
 * Runs a boss's side of the battle: its stats and skill, its gauge with the turn condition, and
 * its reply to a hit. initBaseHero loads the record, lets the campaign node override parts of it,
 * then builds the gauge from the results. A hit goes through ActionBeAttack to the gauge; if the
 * boss lives, bossTurn locks input and passes the gauge a callback that leads to the manager's
 * CallNextTurn. A spine event fires the attack or skill, and CallNextTarget asks the manager for
 * the next boss.
 */
#include "game/battle/BossController.h"

#include <sstream>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/battle/TargetPoint.h"
#include "game/board/BoardPool.h"
#include "game/board/GameLogicBasic.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/ConditionTargetPoint.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/DataSkill.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/NamePrefabConfig.h"

// The order matters: the node's override replaces values taken from the record, and the gauge
// needs the final hp and the skillID that initSkill sets. Without a record the figure still goes
// on to get its gauge.
void BossController::initBaseHero() {
  bossConfig = GameUtilities::GetBossById(heroId);
  if (!bossConfig) {
    qv::Log::error("BossController: no boss record for id " + std::to_string(heroId));
  } else {
    damage = bossConfig->Damage;
    maxHp = bossConfig->Hp;
    hp = bossConfig->Hp;
    branch = bossConfig->Branch;
    heroName = bossConfig->Name;
  }
  overrideAbilityBoss();
  initSkill();
  initListTartgetPoint();
}

void BossController::overrideAbilityBoss() {
  if (!gameManager) return;
  std::optional<CampaignConfig> node =
      GameUtilities::GetInfoNode(gameManager->CurrentNodeCampaign());
  if (!node) return;
  const nlohmann::json entry = node->GetOverrideBoss(indexOfNode);
  if (!entry.is_object()) return;
  if (ConfigValue::Has(entry, "hp")) hp = ConfigValue::GetInt(entry, "hp");
  if (ConfigValue::Has(entry, "damage")) damage = float(ConfigValue::GetInt(entry, "damage"));
  if (ConfigValue::Has(entry, "level")) level = ConfigValue::GetInt(entry, "level");
}

// SkillId is a list joined with underscores and the first entry becomes the active skill: "4_9"
// fills listSkill with 4 and 9 and sets skillID to 4. A list without entries leaves skillID at 0.
void BossController::initSkill() {
  listSkill.clear();
  if (!bossConfig) return;
  std::stringstream parts(bossConfig->SkillId);
  std::string part;
  while (std::getline(parts, part, '_'))
    listSkill.push_back(ConfigValue::ParseInt(part));
  skillID = listSkill.empty() ? 0 : listSkill.front();
}

int32_t BossController::getTurnConfig() {
  if (gameManager) return gameManager->GetDataSkillGamePlay(skillID).Turn;
  return DataSkill::Resolve(skillID, 0, indexOfNode, qv::Random::stream("boss-turn")).Turn;
}

void BossController::initListTartgetPoint() {
  // A boss without landing points still gets a gauge, anchored on the figure itself, so that
  // hits, its turn and its death all work and the battle can be won.
  if (targetTransform.empty())
    qv::Log::warning("BossController: " + gameObject()->name() +
                     " has no landing points; its gauge hangs on the figure itself");
  BoardPool* pool = BoardPool::Current();
  qv::Transform* anchor = barTransform && !targetTransform.empty() ? barTransform : &transform();
  qv::GameObject* gauge =
      pool ? pool->InstantiateTemplate(NamePrefabConfig::TargetPoint, anchor) : nullptr;
  if (gauge && !gauge->getComponent<TargetPoint>()) {
    // The pool has no gauge template: build the gauge in code.
    qv::destroy(gauge);
    gauge = nullptr;
  }
  if (!gauge) gauge = TargetPoint::MakeGauge(anchor);
  gauge->transform().setParent(anchor, false);
  gauge->transform().setLocalScale({1, 1, 1});
  gauge->transform().setLocalPosition({0, 0, 0});
  gauge->setActive(false);
  targetPoint = gauge->getComponent<TargetPoint>();
  ConditionTargetPoint condition(Enums::TypeConditionTargetPoint::Move, getTurnConfig());
  targetPoint->InitData(this, hp, condition);
  targetPoint->StartRunning();
}

void BossController::initAnimation() {
  if (!skeletonAnimation || !skeletonAnimation->valid()) {
    qv::Log::error("BossController: figure " + gameObject()->name() + " has no skeleton");
    return;
  }
  subscribeSpine(true);
}

void BossController::HandleEventSpine(const qv::TrackEntry&, const qv::EventData&) {
  if (!gameManager) return;
  gameManager->HideFullMask();
  // While IsHeroAttack is set, 0 is passed in place of the boss's own skill.
  gameManager->ActiveSkill(this, IsHeroAttack ? 0 : skillID);
}

std::string BossController::getNamePrefabProject(int32_t) const {
  return "BulletBoss" + std::to_string(heroId);
}

std::string BossController::getNamePrefabImpact(int32_t) const {
  return "ImpactBoss" + std::to_string(heroId);
}

qv::Vec3 BossController::GetVector3TargetProject() {
  // A random entry becomes the new target; if the list is empty or the drawn figure is gone, the
  // previous target stays, and with none at all the boss's own position is used.
  if (!heroEnemy.empty()) {
    const int n = int(heroEnemy.size());
    BoardFigure* pick = heroEnemy[size_t(qv::Random::visual().rangeExclusive(0, n))].get();
    if (pick) heroTargetProject = qv::ObjRef<BoardFigure>(pick);
  }
  BoardFigure* t = heroTargetProject.get();
  const qv::Vec3 p = t ? t->transform().position() : transform().position();
  return {p.x, p.y + 0.4f, -2};
}

void BossController::CheckReduceIdleMoving() {
  if (targetPoint) targetPoint->CheckReduceIdleMoving();
}

void BossController::ActionBeAttack(int32_t hitDamage, bool isShowHurt) {
  // A call without the hurt display does nothing at all, not even take hit points.
  if (!isShowHurt) return;
  HeroHurt();
  if (!targetPoint) return;
  targetPoint->MinusHitPoint(hitDamage);
  targetPoint->CheckReduceIdleMoving();
  // A boss that survived answers with its turn. The callback may run after the manager is gone, so
  // it holds a guarded reference and not the raw pointer.
  if (!IsDie() && gameManager) {
    qv::ObjRef<GameLogicBasic> manager(gameManager);
    bossTurn([manager] {
      if (manager) manager->CallNextTurn();
    });
  }
}

void BossController::bossTurn(std::function<void()> callBack) {
  qv::Log::info("bossTurn");
  if (gameManager) gameManager->SetAllowAction(false);
  if (targetPoint) targetPoint->CheckActionBoss(std::move(callBack));
}

void BossController::CallNextTarget() {
  if (gameManager) gameManager->CallNextBoss();
}
