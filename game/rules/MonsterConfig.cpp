/*
 * Fills a monster record from one JSON object, one key per field, with skill_id kept as text
 * rather than parsed.
 */
#include "game/rules/MonsterConfig.h"

#include "game/rules/ConfigValue.h"

MonsterConfig::MonsterConfig(const nlohmann::json& data)
    : Id(ConfigValue::GetInt(data, "id")),
      Name(ConfigValue::GetText(data, "name")),
      Hp(ConfigValue::GetInt(data, "hp")),
      SkillId(ConfigValue::GetText(data, "skill_id")),
      Damage(ConfigValue::GetFloat(data, "damage")),
      Branch(ConfigValue::GetInt(data, "branch")) {}
