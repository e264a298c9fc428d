#pragma once

#include <cstdint>

#include "game/rules/CampaignConfig.h"
#include "game/rules/SkillConfig.h"

namespace qv::rules {

// The numbers of one boss skill before its chance roll: the skill record's "config" values
// (percent 100, damage, turn and turn_remain 0 when absent), then the first element of the
// "skill" list of the node's override entry "boss" + the current boss's position.
struct SkillParameters {
  int32_t percent = 100;
  int32_t damage = 0;
  int32_t turn = 0;
  int32_t turnRemain = 0;

  // skill and node may be null (no record).
  static SkillParameters resolve(const SkillConfig* skill, const CampaignConfig* node,
                                 int32_t bossIndex);
  // The chance roll: r drawn from 1 to 100 takes effect when r < percent, so percent 100
  // still misses once in a hundred.
  bool takesEffect(int32_t roll) const { return roll < percent; }
};

}  // namespace qv::rules
