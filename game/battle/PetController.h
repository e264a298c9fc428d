#pragma once

#include <optional>

#include "game/battle/HeroController.h"
#include "game/shared/MonsterConfig.h"

namespace qv {
class GameObject;
}

// One of the player's monsters in battle; its stats come from its monster record.
class PetController : public HeroController {
 public:
  qv::GameObject* powerBarController = nullptr;
  std::optional<MonsterConfig> monsterConfig;

  void initBaseHero() override;
  void HeroUpdatePower() override {}

  // The level a party monster fights at: the player's record for it, or level 1 (logged) when
  // the player does not own it.
  static int32_t PartyLevelOf(int32_t monsterId);
};
