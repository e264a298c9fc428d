#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "game/shared/BossConfig.h"
#include "game/shared/CampaignConfig.h"
#include "game/shared/MonsterConfig.h"
#include "game/shared/SkillConfig.h"

namespace qv {
class ObjectTemplate;
}

// Run-wide state that survives scene changes.
class GameStatic {
 public:
  GameStatic() = delete;

  // Vertical shift of the board's rows, chosen from the screen shape.
  static inline float OffsetYByRatio = 0.0f;
  // Screen width / height, rounded to two decimals.
  static inline float ScaleRatio = 0.0f;
  // Board columns, and rows of an even column (odd columns have one fewer): 50 cells.
  static constexpr int32_t GridSizeX = 9;
  static constexpr int32_t GridSizeY = 6;
  // Tile scale and unit of the board's spacing.
  static inline float ScaleTile = 2.0f;
  static inline float ScaleHero = 1.0f;
  static inline float HeroRadius = 0.6f;
  static inline float RatioShakeHexagon = 0.0f;
  static inline int32_t MapCampaignRecentPage = 0;
  static inline bool IsNextNode = false;

  // Parsed configuration lists; absent until first parsed, then replaced whole by each new list.
  static inline std::optional<std::vector<CampaignConfig>> ConfigMap;
  static inline std::optional<std::vector<MonsterConfig>> ConfigMonster;
  static inline std::optional<std::vector<BossConfig>> ConfigBoss;
  static inline std::optional<std::vector<SkillConfig>> ConfigSkill;
  // The "game_data" object of the game configuration file (null until loaded).
  static inline nlohmann::json GameConfig;

  // Battle templates of the resource folder "Prefabs/GamePlay", read by the first pool of the run
  // and reused by every later one; absent until then.
  static inline std::optional<std::vector<std::shared_ptr<const qv::ObjectTemplate>>>
      PrefabGameplays;

  // Monster to focus when the home screen next opens (0 = none).
  static inline int32_t MonsterIdAfterLoad = 0;
  static inline bool FirstInitCampaign = false;
  static inline qv::Vec2 RecentPositionMap{0.0f, 0.0f};
};
