#include "game/rules/LevelBonus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qv::rules::LevelBonus;

TEST(LevelBonusTest, TableIsTheRepeatedFloatProduct) {
  for (int level = -6; level <= 22; ++level)
    EXPECT_EQ(LevelBonus::of(level), LevelBonus::computed(level)) << "level " << level;
}

TEST(LevelBonusTest, MatchesTheBalanceFigures) {
  const std::pair<int, double> table[] = {
      {1, 1.0},       {2, 1.2},       {4, 1.728},     {5, 2.0736},    {9, 3.62674},
      {10, 4.170751}, {14, 6.562757}, {15, 7.350288}, {17, 8.893848}, {19, 10.761558},
  };
  for (auto [level, figure] : table)
    EXPECT_NEAR(LevelBonus::of(level), figure, figure * 2e-6) << "level " << level;
  // The bands join without a jump, the bonus stops at 20, and level 0 is 1 over 1.2.
  EXPECT_EQ(LevelBonus::of(5), 2.0736003f);
  EXPECT_EQ(LevelBonus::of(20), 0.0f);
  EXPECT_EQ(LevelBonus::of(-5), 0.0f);
  EXPECT_NEAR(LevelBonus::of(0), 1.0 / 1.2, 1e-6);
  EXPECT_EQ(int(1000 * LevelBonus::of(9)), 3626);
}

}  // namespace
