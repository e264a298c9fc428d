#pragma once

#include <cstdint>

#include "engine/core/Random.h"

// The resolved parameters of one boss-skill cast. The board engine exposes it as its own nested
// type and resolves casts through Resolve with the node being played and the current boss. The
// draw changes the board, so it comes from the board's stream unless a test passes its own.
struct DataSkill {
  bool IsActive = false;
  int32_t Turn = 0;
  int32_t Damage = 0;
  int32_t TurnRemain = 0;

  // Skill record values (percent 100, damage, turn, turn_remain 0 when absent), then the first
  // "skill" element of the current node's override entry "boss" + currentBossIndex, then one draw
  // r in [1, 100]: the skill takes effect when r < percent (so 100 still misses once in a hundred).
  static DataSkill Resolve(int32_t skillId, int32_t currentNode, int32_t currentBossIndex,
                           qv::Random& random = qv::Random::board());
};
