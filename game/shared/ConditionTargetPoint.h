#pragma once

#include <cstdint>
#include <string>

#include "game/shared/Enums.h"

// Counts towards a boss's next action.
class ConditionTargetPoint {
 public:
  ConditionTargetPoint(Enums::TypeConditionTargetPoint type, int32_t threshold)
      : TypeConditionTargetPoint(type), ConstConditionValue(threshold) {}

  // "progress/threshold", e.g. 2/3.
  std::string GetStringShowGui() const {
    return std::to_string(ConditionValue) + "/" + std::to_string(ConstConditionValue);
  }
  // Exactly at the threshold; a counter that went past it does not act.
  bool CheckAction() const { return ConditionValue == ConstConditionValue; }

  Enums::TypeConditionTargetPoint TypeConditionTargetPoint;
  int32_t ConstConditionValue;
  int32_t ConditionValue = 0;
};
