/*
 * Fills the lists in GameStatic through the GameUtilities parsers and checks what the lookups by
 * id then return. A parse call stores a process-wide list and a lookup searches it, so the parse
 * has to come first. The fixture clears that state around each test, which keeps one test's lists
 * out of the next.
 */
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "engine/core/Log.h"
#include "game/shared/GameUtilities.h"

namespace {

using nlohmann::json;

class ConfigListsTest : public ConfigFixture {};

TEST_F(ConfigListsTest, LookupsBeforeAnyListFindNothing) {
  // No parser has run, so the lists are unset rather than empty, and a lookup has to cope with
  // that too.
  EXPECT_FALSE(GameUtilities::GetInfoNode(1));
  EXPECT_FALSE(GameUtilities::GetBossById(1));
  EXPECT_FALSE(GameUtilities::GetMonsterById(1));
  EXPECT_FALSE(GameUtilities::GetSkillById(1));
  EXPECT_EQ(GameUtilities::GetHeroData(1), nullptr);
}

TEST_F(ConfigListsTest, DuplicateIdsFindTheFirstInListOrder) {
  // The last boss holds its id as the string "2", which reads as the number 2, so it is a real
  // duplicate and must lose to the earlier entry.
  GameUtilities::ParseToConfigBoss(json::array({{{"id", 1}, {"name", "a"}},
                                                {{"id", 2}, {"name", "first two"}},
                                                {{"id", "2"}, {"name", "second two"}}}));
  GameUtilities::ParseToConfigMonster(
      json::array({{{"id", 4}, {"name", "first"}}, {{"id", 4}, {"name", "second"}}}));
  GameUtilities::ParseToConfigSkill(json::array(
      {{{"skill_id", 8}, {"detail", "first"}}, {{"skill_id", 8}, {"detail", "second"}}}));
  GameUtilities::ParseToConfigMap(
      json::array({{{"node", 3}, {"max_turn", 10}}, {{"node", 3}, {"max_turn", 99}}}));

  EXPECT_EQ(GameUtilities::GetBossById(2)->Name, "first two");
  EXPECT_EQ(GameUtilities::GetMonsterById(4)->Name, "first");
  EXPECT_EQ(GameUtilities::GetSkillById(8)->Detail, "first");
  EXPECT_EQ(GameUtilities::GetInfoNode(3)->MaxTurn, 10);
  EXPECT_FALSE(GameUtilities::GetBossById(3));
  // Duplicates stay in the list, three in and three kept; it is the lookup that stops at the
  // earlier one.
  ASSERT_TRUE(GameStatic::ConfigBoss);
  EXPECT_EQ(GameStatic::ConfigBoss->size(), 3u);
}

TEST_F(ConfigListsTest, NewListReplacesTheOldOneWhole) {
  GameUtilities::ParseToConfigBoss(json::array({{{"id", 1}}, {{"id", 2}, {"hp", 5}}}));
  GameUtilities::ParseToConfigBoss(json::array({{{"id", 2}, {"hp", 50}}, {{"id", 3}}}));
  EXPECT_FALSE(GameUtilities::GetBossById(1));  // only in the old list
  EXPECT_EQ(GameUtilities::GetBossById(2)->Hp, 50);
  EXPECT_TRUE(GameUtilities::GetBossById(3));

  // Even an empty list drops everything.
  GameUtilities::ParseToConfigBoss(json::array());
  EXPECT_FALSE(GameUtilities::GetBossById(2));
  // An empty array leaves a list that is present but has no elements, unlike the unset state
  // before data arrived.
  ASSERT_TRUE(GameStatic::ConfigBoss);
  EXPECT_TRUE(GameStatic::ConfigBoss->empty());
}

TEST_F(ConfigListsTest, ListsKeepJsonOrder) {
  GameUtilities::ParseToConfigMap(json::array({{{"node", 5}}, {{"node", 2}}, {{"node", 9}}}));
  ASSERT_TRUE(GameStatic::ConfigMap);
  std::vector<int32_t> order;
  for (const CampaignConfig& node : *GameStatic::ConfigMap)
    order.push_back(node.Node);
  EXPECT_EQ(order, (std::vector<int32_t>{5, 2, 9}));
}

TEST_F(ConfigListsTest, ElementsThatAreNotObjectsAreSkippedWithWarning) {
  // Created before the parse so that its warnings are counted: the number, the text, the null and
  // the nested array make four.
  qv::LogCapture log;
  GameUtilities::ParseToConfigMonster(
      json::array({{{"id", 1}}, 7, "text", nullptr, json::array(), {{"id", 2}}}));
  ASSERT_TRUE(GameStatic::ConfigMonster);
  ASSERT_EQ(GameStatic::ConfigMonster->size(), 2u);
  EXPECT_EQ((*GameStatic::ConfigMonster)[1].Id, 2);
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 4);
}

TEST_F(ConfigListsTest, NonArrayGivesAnEmptyListAndWarns) {
  // With a filled list in place first, the empty result shows that a wrong payload also discards
  // the earlier data.
  GameUtilities::ParseToConfigSkill(json::array({{{"skill_id", 1}}}));
  qv::LogCapture log;
  GameUtilities::ParseToConfigSkill(json::object({{"skill_id", 1}}));
  ASSERT_TRUE(GameStatic::ConfigSkill);
  EXPECT_TRUE(GameStatic::ConfigSkill->empty());
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1);
}

TEST_F(ConfigListsTest, LookupReturnsACopySafeAcrossReplacement) {
  GameUtilities::ParseToConfigBoss(json::array({{{"id", 1}, {"name", "old"}}}));
  // This result outlives the list it was found in, so a pointer into that list would dangle after
  // the second parse.
  const auto boss = GameUtilities::GetBossById(1);
  GameUtilities::ParseToConfigBoss(json::array({{{"id", 1}, {"name", "new"}}}));
  EXPECT_EQ(boss->Name, "old");
  EXPECT_EQ(GameUtilities::GetBossById(1)->Name, "new");
}

}  // namespace
