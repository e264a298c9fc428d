#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// One boss record.
class BossConfig {
 public:
  BossConfig() = default;
  explicit BossConfig(const nlohmann::json& data);

  int32_t Id = 0;
  std::string Name;
  int32_t Hp = 0;
  // Skill ids joined by "_"; the boss casts the first one.
  std::string SkillId;
  float Damage = 0.0f;
  int32_t Diff = 0;
  int32_t Branch = 0;

  // The first id of SkillId by the integer rule (0 when there is none).
  int32_t GetCastSkillId() const;
};
