/*
 * Reads one skill record from JSON and keeps its config as text, which GetConfigObject parses anew
 * at each call.
 */
#include "game/rules/SkillConfig.h"

#include "game/rules/ConfigValue.h"

SkillConfig::SkillConfig(const nlohmann::json& data)
    : SkillId(ConfigValue::GetInt(data, "skill_id")),
      Detail(ConfigValue::GetText(data, "detail")),
      Config(ConfigValue::GetText(data, "config")) {}

nlohmann::json SkillConfig::GetConfigObject() const {
  return ConfigValue::ParseObjectText(Config, "config of skill " + std::to_string(SkillId));
}
