/*
 * Layers a boss skill's numbers: defaults first, then the skill's own config, then the node's
 * override, each replacing just the keys it holds. With percent 80 and damage 50 in the config and
 * damage 70 in the override, the result is 80 and 70.
 */
#include "game/rules/SkillParameters.h"

#include "game/rules/ConfigValue.h"

namespace qv::rules {
namespace {

// Keys that are present replace the value; a null value counts as absent.
void applyKeys(const nlohmann::json& object, SkillParameters& values) {
  if (ConfigValue::Has(object, "percent")) values.percent = ConfigValue::GetInt(object, "percent");
  if (ConfigValue::Has(object, "damage")) values.damage = ConfigValue::GetInt(object, "damage");
  if (ConfigValue::Has(object, "turn")) values.turn = ConfigValue::GetInt(object, "turn");
  if (ConfigValue::Has(object, "turn_remain"))
    values.turnRemain = ConfigValue::GetInt(object, "turn_remain");
}

}  // namespace

SkillParameters SkillParameters::resolve(const SkillConfig* skill, const CampaignConfig* node,
                                         int32_t bossIndex) {
  SkillParameters values;
  if (skill) applyKeys(skill->GetConfigObject(), values);
  if (node) {
    const nlohmann::json entry = node->GetOverrideBoss(bossIndex);
    auto list = entry.find("skill");
    // front() of an empty array is undefined, hence the empty test.
    if (list != entry.end() && list->is_array() && !list->empty()) applyKeys(list->front(), values);
  }
  return values;
}

}  // namespace qv::rules
