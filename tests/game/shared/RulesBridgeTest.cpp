// The game and the battle rules share one random stream, one level bonus and one skill rule.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/rules/LevelBonus.h"
#include "game/rules/Rng.h"
#include "game/shared/GameUtilities.h"

namespace {

TEST(RulesBridgeTest, TheBattleStreamIsTheEnginesBoardStream) {
  for (uint64_t seed : {uint64_t(1), uint64_t(42), uint64_t(0xfeedfacecafebeefULL)}) {
    qv::Random::seedAll(seed);
    qv::rules::Rng battle(seed ^ qv::rules::Rng::boardSalt());
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(qv::Random::board().rangeExclusive(0, 5 + i % 7),
                battle.rangeExclusive(0, 5 + i % 7));
      ASSERT_EQ(qv::Random::board().rangeInclusive(1, 100), battle.rangeInclusive(1, 100));
    }
  }
}

TEST(RulesBridgeTest, TheGamesLevelBonusIsTheRulesTable) {
  for (int level = -6; level <= 21; ++level)
    EXPECT_EQ(GameUtilities::CalcuBonusByLevel(level), qv::rules::LevelBonus::of(level)) << level;
}

}  // namespace
