/*
 * Fills a figure's stats from its monster record, and finds the level a party monster fights at.
 */
#include "game/battle/PetController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

void PetController::initBaseHero() {
  monsterConfig = GameUtilities::GetMonsterById(heroId);
  // Without a record the stats keep their previous values, and initSkill still runs.
  if (!monsterConfig) {
    qv::Log::error("PetController: no monster record for id " + std::to_string(heroId));
  } else {
    // These are base values; GetDamageByLevel and GetMaxHpByLevel apply the level bonus when read.
    damage = monsterConfig->Damage;
    maxHp = monsterConfig->Hp;
    hp = monsterConfig->Hp;
    branch = monsterConfig->Branch;
    heroName = monsterConfig->Name;
  }
  initSkill();
}

int32_t PetController::PartyLevelOf(int32_t monsterId) {
  std::shared_ptr<HeroData> data = GameUtilities::GetHeroData(monsterId);
  if (data) return data->GetLevel();
  qv::Log::warning("Party monster " + std::to_string(monsterId) +
                   " is not owned by the player: it fights at level 1");
  return 1;
}
