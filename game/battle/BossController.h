#pragma once

#include <functional>
#include <optional>

#include "game/battle/HeroController.h"
#include "game/shared/BossConfig.h"

// A boss in battle: stats from its record adjusted by the node's override, a skill, a health
// gauge and a turn of its own.
class BossController : public HeroController {
 public:
  qv::Transform* barTransform = nullptr;
  std::optional<BossConfig> bossConfig;
  int32_t skillID = 0;

  void initSkill() override;
  void initAnimation() override;
  void initBaseHero() override;
  void HandleEventSpine(const qv::TrackEntry& entry, const qv::EventData& event) override;
  std::string getNamePrefabProject(int32_t level) const override;
  std::string getNamePrefabImpact(int32_t level) const override;
  qv::Vec3 GetVector3TargetProject() override;
  void CheckReduceIdleMoving() override;
  void ActionBeAttack(int32_t hitDamage, bool isShowHurt) override;
  void HeroIdle() override {}

  void bossTurn(std::function<void()> callBack);
  void CallNextTarget();
  int32_t getTurnConfig();
  void overrideAbilityBoss();
  void initListTartgetPoint();
};
