/*
 * Checks how DataSkill::Resolve merges a skill record with a node's boss override and then decides
 * by a random draw whether the skill is active. Resolve depends on the skill and campaign lists in
 * shared state, so they are parsed before it is called. Where the roll matters and must be exact,
 * a second generator with the same state reveals the draw in advance.
 */
#include "game/shared/DataSkill.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "engine/core/Random.h"
#include "game/shared/GameUtilities.h"

namespace {

using nlohmann::json;

class DataSkillTest : public ConfigFixture {
 protected:
  // Skill 5 from its record; node 10 fights bosses 12 and 7, with an override for the second.
  void SetUp() override {
    // The base reset has to run before the parsing below, or it would wipe the lists just filled.
    ConfigFixture::SetUp();
    GameUtilities::ParseToConfigSkill(json::array(
        {{{"skill_id", 5}, {"config", R"({"percent":60,"damage":30,"turn":3,"turn_remain":2})"}},
         {{"skill_id", 6}, {"config", R"({"percent":"101"})"}}}));
    GameUtilities::ParseToConfigMap(json::array(
        {{{"node", 10},
          {"list_boss_id", "12,7"},
          {"override_config",
           R"({"boss2":{"hp":500,"skill":[{"damage":99,"turn":1},{"damage":1000}]},)"
           R"("boss3":{"skill":[]}})"}},
         {{"node", 11}, {"override_config", R"({"boss1":{"skill":[{"turn_remain":12.5}]}})"}}}));
  }
};

TEST_F(DataSkillTest, RecordValuesApplyWhenNoOverride) {
  qv::Random random(1);
  const DataSkill skill = DataSkill::Resolve(5, 10, 1, random);
  EXPECT_EQ(skill.Damage, 30);
  EXPECT_EQ(skill.Turn, 3);
  EXPECT_EQ(skill.TurnRemain, 2);
}

TEST_F(DataSkillTest, OverrideOfTheCurrentBossReplacesOnlyItsKeys) {
  qv::Random random(1);
  // The boss index counts from 1, so 2 selects boss2, the override for boss 7.
  const DataSkill skill = DataSkill::Resolve(5, 10, 2, random);
  EXPECT_EQ(skill.Damage, 99);  // first element of the list only
  EXPECT_EQ(skill.Turn, 1);
  EXPECT_EQ(skill.TurnRemain, 2);  // kept from the record
}

TEST_F(DataSkillTest, OverrideEntriesThatChangeNothing) {
  struct Case {
    const char* name;
    int32_t node;
    int32_t bossIndex;
  };
  // The record's values must come through untouched: boss3 has a skill list without elements,
  // boss1 has no entry, and node 99 is not in the campaign list.
  const Case cases[] = {
      {"empty skill list", 10, 3},
      {"no entry for that boss", 10, 1},
      {"node without record", 99, 2},
  };
  for (const Case& c : cases) {
    qv::Random random(1);
    const DataSkill skill = DataSkill::Resolve(5, c.node, c.bossIndex, random);
    EXPECT_EQ(skill.Damage, 30) << c.name;
    EXPECT_EQ(skill.Turn, 3) << c.name;
    EXPECT_EQ(skill.TurnRemain, 2) << c.name;
  }
}

TEST_F(DataSkillTest, FractionInOverrideReadsZero) {
  qv::Random random(1);
  // A key that is present wins even if its value is unusable: 12.5 reads 0 and replaces the
  // record's 2.
  EXPECT_EQ(DataSkill::Resolve(5, 11, 1, random).TurnRemain, 0);
}

TEST_F(DataSkillTest, UnknownSkillStartsFromDefaults) {
  qv::Random random(1);
  const DataSkill skill = DataSkill::Resolve(404, 99, 1, random);
  EXPECT_EQ(skill.Damage, 0);
  EXPECT_EQ(skill.Turn, 0);
  EXPECT_EQ(skill.TurnRemain, 0);
}

// The draw r in [1, 100] is compared strictly below the percent. Replaying the same seed gives the
// draw the resolution will make, so both sides of the boundary can be checked exactly.
TEST_F(DataSkillTest, RollIsStrictlyBelowPercent) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    qv::Random probe(seed);
    const int r = probe.rangeInclusive(1, 100);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 100);
    // Percent r must fail and r + 1 must pass: with r = 60, 60 < 60 is false and 60 < 61 is true.
    for (int percent : {r, r + 1}) {
      GameUtilities::ParseToConfigSkill(
          json::array({{{"skill_id", 1}, {"config", json{{"percent", percent}}.dump()}}}));
      // Seeded anew for both percents; a shared generator would give the second one the next draw
      // instead of r.
      qv::Random random(seed);
      EXPECT_EQ(DataSkill::Resolve(1, 0, 1, random).IsActive, r < percent)
          << "seed " << seed << " r " << r << " percent " << percent;
    }
  }
}

TEST_F(DataSkillTest, PercentExtremes) {
  struct Case {
    const char* name;
    const char* config;
    int minActive;
    int maxActive;
  };
  // 2000 draws: percent 100 misses on a draw of exactly 100 (about 1 in 100).
  const Case cases[] = {
      {"percent 0", R"({"percent":0})", 0, 0},
      {"percent 1", R"({"percent":1})", 0, 0},
      {"percent 101", R"({"percent":101})", 2000, 2000},
      {"percent 100", R"({"percent":100})", 1940, 1999},
      {"no percent", R"({})", 1940, 1999},
  };
  // Draws start at 1, so percent 1 cannot hit, and 101 beats even a draw of 100. The upper bound
  // of 1999 demands at least one miss, so a missing percent has to act as 100, not 101.
  for (const Case& c : cases) {
    GameUtilities::ParseToConfigSkill(json::array({{{"skill_id", 1}, {"config", c.config}}}));
    // One generator serves the 2000 draws; seeding it inside the loop would repeat a single draw.
    qv::Random random(42);
    int active = 0;
    for (int i = 0; i < 2000; ++i)
      active += DataSkill::Resolve(1, 0, 1, random).IsActive ? 1 : 0;
    EXPECT_GE(active, c.minActive) << c.name;
    EXPECT_LE(active, c.maxActive) << c.name;
  }
}

TEST_F(DataSkillTest, EveryResolutionDrawsAgain) {
  qv::Random random(7);
  // Both generators start from the same seed and must stay in step, so a resolution may take one
  // draw and no more. The 60 below is the percent of skill 5.
  qv::Random probe(7);
  for (int i = 0; i < 50; ++i) {
    const int r = probe.rangeInclusive(1, 100);
    EXPECT_EQ(DataSkill::Resolve(5, 10, 1, random).IsActive, r < 60);
  }
}

}  // namespace

namespace {

TEST_F(DataSkillTest, DrawsFromTheBoardStreamByDefault) {
  qv::Random::seedAll(99);
  // Being a copy, probe can draw ahead without advancing the stream that Resolve uses.
  qv::Random probe = qv::Random::board();  // same state as the stream
  for (int i = 0; i < 20; ++i) {
    const int r = probe.rangeInclusive(1, 100);
    EXPECT_EQ(DataSkill::Resolve(5, 10, 1).IsActive, r < 60);
  }
}

}  // namespace
