#include "game/battle/GameManagerFixture.h"

namespace battletest {
namespace {

using GameManagerTest = GameManagerFixture;

nlohmann::json params(const Sent& s) {
  return nlohmann::json::parse(s.params);
}

HeroController* boss(GameManager* m, size_t i) {
  return static_cast<HeroController*>(m->ListEnemyHero[i].get());
}

TEST_F(GameManagerTest, ThreeBossNodeIsWonBossByBoss) {
  startNode(2);
  // The line: three bosses, the first walked in to x 0, the others off screen and inactive.
  ASSERT_EQ(manager->ListEnemyHero.size(), 3u);
  EXPECT_NEAR(boss(manager, 0)->transform().position().x, 0.0f, 1e-4f);
  EXPECT_FALSE(boss(manager, 1)->gameObject()->activeSelf());
  EXPECT_TRUE(manager->imageBossRemain->transform().parent()->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetIndexBoss(), 1);
  ASSERT_EQ(manager->ListMyHero.size(), 5u);
  EXPECT_EQ(manager->PlayerController->MaxHp, 500);
  // Power: "CallUpdatePower" with the node, and the node's cost taken.
  ASSERT_EQ(sentNamed("CallUpdatePower").size(), 1u);
  EXPECT_EQ(params(sentNamed("CallUpdatePower")[0])["node"], 2);
  EXPECT_EQ(UserInfo::Power, 94);

  const int64_t expBefore = UserInfo::ExpStorage;
  playLongest();
  EXPECT_EQ(manager->GetIndexBoss(), 2);
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 1u);
  EXPECT_TRUE(boss(manager, 1)->gameObject()->activeSelf());
  EXPECT_FALSE(boss(manager, 0)->gameObject()->activeSelf());
  EXPECT_NEAR(boss(manager, 1)->transform().position().x, 0.0f, 1e-4f);
  EXPECT_GT(UserInfo::ExpStorage, expBefore) << "experience at every death";
  EXPECT_EQ(UserInfo::Gold, 0) << "gold only at the last death";
  EXPECT_FALSE(manager->isEndGame);

  playLongest();
  EXPECT_EQ(manager->GetIndexBoss(), 3);
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 2u);
  EXPECT_EQ(UserInfo::Gold, 0);

  playLongest();
  ASSERT_TRUE(waitEnd());
  EXPECT_EQ(sentNamed("UpdateAfterBossDie").size(), 3u);
  EXPECT_EQ(UserInfo::Gold, 50);
  EXPECT_TRUE(manager->isEndGame);
  EXPECT_FALSE(manager->AllowAction);
  auto reports = sentNamed("UpdateAfterWinBoss");
  ASSERT_EQ(reports.size(), 1u);
  const nlohmann::json r = params(reports[0]);
  EXPECT_EQ(r["node"], 2);
  EXPECT_EQ(r["turn"], 3);
  EXPECT_EQ(r["is_win"], true);
  EXPECT_EQ(r["listMonsters"], nlohmann::json::array({1, 2, 3, 4, 5}));
  EXPECT_EQ(r["total_remove"], manager->countHextRemove);
  EXPECT_GE(manager->countHextRemove, 9);
}

}  // namespace
}  // namespace battletest
