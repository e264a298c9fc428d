/*
 * Combines the skill record, the campaign node's override and one random draw into the values of a
 * single cast.
 */
#include "game/shared/DataSkill.h"

#include "engine/core/Random.h"
#include "game/rules/SkillParameters.h"
#include "game/shared/GameUtilities.h"

DataSkill DataSkill::Resolve(int32_t skillId, int32_t currentNode, int32_t currentBossIndex,
                             qv::Random& random) {
  const std::optional<SkillConfig> skill = GameUtilities::GetSkillById(skillId);
  const std::optional<CampaignConfig> node = GameUtilities::GetInfoNode(currentNode);
  const qv::rules::SkillParameters values = qv::rules::SkillParameters::resolve(
      skill ? &*skill : nullptr, node ? &*node : nullptr, currentBossIndex);
  DataSkill result;
  // The number is drawn on each call, even for an unknown skill, so the random stream moves on
  // whatever the records hold.
  result.IsActive = values.takesEffect(random.rangeInclusive(1, 100));
  result.Damage = values.damage;
  result.Turn = values.turn;
  result.TurnRemain = values.turnRemain;
  return result;
}
