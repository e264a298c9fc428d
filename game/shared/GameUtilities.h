#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Routine.h"
#include "game/shared/BossConfig.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/HeroData.h"
#include "game/shared/MonsterConfig.h"
#include "game/shared/SkillConfig.h"
#include "protocol/Object.h"

namespace qv {
class Transform;
}

// Static helpers of the shared game data: configuration lists and lookups, progression formulas
// and small common helpers.
class GameUtilities {
 public:
  GameUtilities() = delete;

  // Each replaces its GameStatic list whole with one record per object of listObject, in order.
  // Elements that are not objects are skipped with a warning; a non-array gives an empty list.
  static void ParseToConfigMap(const nlohmann::json& listObject);
  static void ParseToConfigBoss(const nlohmann::json& listObject);
  static void ParseToConfigMonster(const nlohmann::json& listObject);
  static void ParseToConfigSkill(const nlohmann::json& listObject);

  // First record in list order with that key; nothing when the list is absent or has no match.
  static std::optional<CampaignConfig> GetInfoNode(int32_t node);
  static std::optional<BossConfig> GetBossById(int32_t bossId);
  static std::optional<MonsterConfig> GetMonsterById(int32_t monsterId);
  static std::optional<SkillConfig> GetSkillById(int32_t skillId);
  // The player's record of that monster (shared with the profile, so edits stick); null if none.
  // Reads the profile: defined beside it (game/services/GameUtilitiesProfile.cpp).
  static std::shared_ptr<HeroData> GetHeroData(int32_t id);

  // Level bonus multiplying base HP and damage, in 32-bit floats; 0 from level 20 on.
  static float CalcuBonusByLevel(int32_t level);
  // "lvl1" for levels 1-5, "lvl2" for 6-10, ...
  static std::string GetNameSkinByLevel(int32_t level);
  // Element level - 1 of the "upgrade_monster" table of GameStatic::GameConfig; 0 outside it.
  static int32_t GetRequireUpgradeByLevel(int32_t level);
  // Whether the monster could go up a level with its own and the player's stored experience
  // (UserInfo::ExpStorage); the profile-reading form is defined beside the profile
  // (game/services/GameUtilitiesProfile.cpp).
  static bool CheckCanUpgradePet(const HeroData& heroData);
  static bool CheckCanUpgradePet(const HeroData& heroData, int64_t expStorage);

  // Routines the caller starts on an object of its choice: wait delay game seconds, then call.
  static qv::Routine DelayFunction(float delay, std::function<void()> callback);
  // The same with a bool for the callback, logging the delay and the value.
  static qv::Routine DelayFunction(float delay, std::function<void(bool)> callback, bool param);
  // Destroys every child object of transform (at the end of the frame, as every destroy).
  static void ClearTransform(qv::Transform& transform);

  // "MM:SS", each part with at least two digits (3600 gives 60:00).
  static std::string ConverSecondToMMSS(int32_t second);
  // x of item index of maxSize items rangeSize apart, centred on 0.
  static float GetPosXForRow(int32_t index, int32_t maxSize, float rangeSize);
  // msg in the text widgets' colour markup.
  static std::string AppendColor(std::string_view msg, std::string_view hexColor);
  // Source followed by Value; Source itself when Value is nothing.
  template <typename T>
  static std::vector<T> AddToArray(const std::vector<T>& Source, const std::optional<T>& Value) {
    if (!Value) return Source;
    std::vector<T> result;
    result.reserve(Source.size() + 1);
    result.insert(result.end(), Source.begin(), Source.end());
    result.push_back(*Value);
    return result;
  }
  // Pointer elements: a null Value is nothing.
  template <typename T>
  static std::vector<std::shared_ptr<T>> AddToArray(const std::vector<std::shared_ptr<T>>& Source,
                                                    const std::shared_ptr<T>& Value) {
    if (!Value) return Source;
    std::vector<std::shared_ptr<T>> result(Source);
    result.push_back(Value);
    return result;
  }
  // True exactly when the answer's integer "stts" is 1.
  static bool CheckStatusService(const qv::proto::Object& response);
  // Local settings key for a name: "Quorvent_" + strRef.
  static std::string GetPlayerRef(std::string_view strRef);
  // Platform name of this build, as used in content paths.
  static std::string GetPlatformAssetBundle();
};
