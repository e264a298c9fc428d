#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// One boss skill. Config is JSON text with optional integers "percent", "damage", "turn" and
// "turn_remain".
class SkillConfig {
 public:
  SkillConfig() = default;
  explicit SkillConfig(const nlohmann::json& data);

  int32_t SkillId = 0;
  std::string Detail;
  std::string Config;

  // Config parsed; empty or broken text gives {} (and a warning).
  nlohmann::json GetConfigObject() const;
};
