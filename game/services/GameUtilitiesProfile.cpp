// The helpers of GameUtilities that read the player's profile. They live beside UserInfo so
// that game/shared stays below the services.
#include "game/services/UserInfo.h"
#include "game/shared/GameUtilities.h"

std::shared_ptr<HeroData> GameUtilities::GetHeroData(int32_t id) {
  if (!UserInfo::ListMonster) return nullptr;
  auto it = UserInfo::ListMonster->find(id);
  return it == UserInfo::ListMonster->end() ? nullptr : it->second;
}

bool GameUtilities::CheckCanUpgradePet(const HeroData& heroData) {
  return CheckCanUpgradePet(heroData, UserInfo::ExpStorage);
}
