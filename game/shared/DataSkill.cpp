#include "game/shared/DataSkill.h"

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/shared/ConfigValue.h"
#include "game/shared/GameUtilities.h"

namespace {

struct SkillValues {
  int32_t percent = 100;
  int32_t damage = 0;
  int32_t turn = 0;
  int32_t turnRemain = 0;
};

// Keys that are present replace the value; a null value counts as absent.
void applyParameters(const nlohmann::json& object, SkillValues& values) {
  if (ConfigValue::Has(object, "percent")) values.percent = ConfigValue::GetInt(object, "percent");
  if (ConfigValue::Has(object, "damage")) values.damage = ConfigValue::GetInt(object, "damage");
  if (ConfigValue::Has(object, "turn")) values.turn = ConfigValue::GetInt(object, "turn");
  if (ConfigValue::Has(object, "turn_remain"))
    values.turnRemain = ConfigValue::GetInt(object, "turn_remain");
}

}  // namespace

DataSkill DataSkill::Resolve(int32_t skillId, int32_t currentNode, int32_t currentBossIndex,
                             qv::Random& random) {
  SkillValues values;
  if (auto skill = GameUtilities::GetSkillById(skillId)) {
    applyParameters(skill->GetConfigObject(), values);
  }
  if (auto node = GameUtilities::GetInfoNode(currentNode)) {
    const nlohmann::json entry = node->GetOverrideBoss(currentBossIndex);
    auto list = entry.find("skill");
    if (list != entry.end() && list->is_array() && !list->empty()) {
      applyParameters(list->front(), values);
    }
  }
  const int r = random.rangeInclusive(1, 100);
  DataSkill result;
  result.IsActive = r < values.percent;
  result.Damage = values.damage;
  result.Turn = values.turn;
  result.TurnRemain = values.turnRemain;
  return result;
}
