#pragma once

#include <cstdint>

namespace qv::rules {

// The level bonus that multiplies a monster's base HP and damage. Levels 1 to 4 grow by 20 %
// a level, 5 to 9 by 15 %, 10 to 14 by 12 %, 15 to 19 by 10 %; from level 20 on it is 0. The
// figures are a table of 32-bit floats made by repeated float multiplication (1.2f * 1.2f ...,
// times the band's starting factor), so no platform's pow() can change a damage figure. Level 0
// and the negative levels are 1 over the product (0.8333 at level 0); level -5 and below give 0.
class LevelBonus {
 public:
  LevelBonus() = delete;
  static float of(int32_t level);
  // The same product computed now by repeated multiplication (the table is checked against it).
  static float computed(int32_t level);
};

}  // namespace qv::rules
