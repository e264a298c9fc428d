#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// One monster species the player can own. Hp and Damage are the level-1 values; the level bonus
// multiplies them.
class MonsterConfig {
 public:
  MonsterConfig() = default;
  explicit MonsterConfig(const nlohmann::json& data);

  int32_t Id = 0;
  std::string Name;
  int32_t Hp = 0;
  std::string SkillId;
  float Damage = 0.0f;
  int32_t Branch = 0;
};
