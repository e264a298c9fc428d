/*
 * Reads one boss record through the lenient reading rule, so a missing or malformed number becomes
 * 0 instead of stopping the load.
 */
#include "game/rules/BossConfig.h"

#include "game/rules/ConfigValue.h"

BossConfig::BossConfig(const nlohmann::json& data)
    : Id(ConfigValue::GetInt(data, "id")),
      Name(ConfigValue::GetText(data, "name")),
      Hp(ConfigValue::GetInt(data, "hp")),
      SkillId(ConfigValue::GetText(data, "skill_id")),
      Damage(ConfigValue::GetFloat(data, "damage")),
      Diff(ConfigValue::GetInt(data, "diff")),
      Branch(ConfigValue::GetInt(data, "branch")) {}

int32_t BossConfig::GetCastSkillId() const {
  const std::string_view all = SkillId;
  // Without a "_" the search gives npos and the whole text is taken: "12_7" and "12" both give 12.
  return ConfigValue::ParseInt(all.substr(0, all.find('_')));
}
