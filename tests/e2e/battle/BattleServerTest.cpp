// A campaign battle played against the real game server: the battle is opened by
// "CallUpdatePower", every boss death is reported, the end report is answered and the rewards
// popup shows the answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "e2e/TestFigures.h"
#include "e2e/TinyCampaign.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PopUpEndGame.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"

namespace qv::e2e {
namespace {

using server::test::TestServer;

class BattleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    ASSERT_TRUE(tiny::startServer(server));
    std::string error;
    skeleton = SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
    ASSERT_TRUE(skeleton) << error;
    Camera::setMain(&camera);
  }
  void TearDown() override {
    Camera::setMain(nullptr);
    resetGameState();
  }

  // Frames of 1/60 s on the virtual clock, letting the network work in between.
  void run(Device& device, double seconds) {
    const double end = device.engine().clock().time() + seconds;
    while (device.engine().clock().time() < end - 1e-9)
      device.frame(1.0 / 60);
  }
  bool quiet(Device& device, GameManager* m, double maxSeconds = 30) {
    const double end = device.engine().clock().time() + maxSeconds;
    double since = -1;
    while (device.engine().clock().time() < end) {
      device.frame(1.0 / 60);
      if (m->isEndGame) return true;
      if (!GameManagerBot::Ready(*m)) {
        since = -1;
        continue;
      }
      const double t = device.engine().clock().time();
      if (since < 0) since = t;
      if (t - since >= 4.0) return true;
    }
    return false;
  }

  TestServer server;
  Camera camera{540, 960};
  std::shared_ptr<const SkeletonData> skeleton;
};

TEST_F(BattleServerTest, TutorialNodeWonAndRewardedByTheServer) {
  Device device;
  device.client->ConnectServer("127.0.0.1", server.port(), "Quorvent", true);
  ASSERT_TRUE(device.waitFor([&] { return device.loggedIn() && GameStatic::ConfigMap; }));
  ASSERT_EQ(UserInfo::Node, 1);
  const int32_t powerBefore = UserInfo::Power;

  auto* main = GameObject::create("MainGameController")->addComponent<MainGameController>();
  main->CurrentNodeCampaign = 1;
  main->CurrentListBoss = std::vector<int32_t>{1, 2};
  main->TurnOfGame = 20;
  std::vector<std::pair<std::string, std::string>> sent;
  GameManager* m = GameManagerScene::Build();
  m->figureMaker = testFigureMaker(skeleton);
  m->onCommandSent = [&sent](const std::string& cmd, const proto::Object& p) {
    sent.emplace_back(cmd, p.toJson());
  };
  m->gameObject()->setActive(true);
  // The battle starts once the server has taken its power and issued its seed.
  ASSERT_TRUE(device.waitFor([&] { return m->RulesBattle() != nullptr; }));
  EXPECT_EQ(static_cast<std::int64_t>(m->Seed()), server.sqlInt("SELECT seed FROM open_battles"))
      << "the battle plays on the seed the server issued and keeps";
  ASSERT_TRUE(quiet(device, m));
  EXPECT_EQ(UserInfo::Power, powerBefore - 5);
  ASSERT_EQ(m->stepTutorial, 1);

  const auto& s1 = GameManager::TutorialCells(1);
  ASSERT_TRUE(
      GameManagerBot::PlayLink(*m, {s1.begin(), s1.end()}, [&] { device.frame(1.0 / 30); }));
  ASSERT_TRUE(quiet(device, m));
  ASSERT_FALSE(m->isEndGame);
  EXPECT_EQ(m->GetIndexBoss(), 2);
  // Step 2 (its path, nine tiles or more), then the bot until the second boss falls.
  for (int move = 0; move < 10 && !m->isEndGame; ++move) {
    auto link = m->stepTutorial == 2 ? GameManagerBot::Link(GameManager::TutorialCells(2).begin(),
                                                            GameManager::TutorialCells(2).end())
                                     : GameManagerBot::LongestLink(*m);
    ASSERT_TRUE(GameManagerBot::PlayLink(*m, link, [&] { device.frame(1.0 / 30); }));
    EXPECT_EQ(m->stepTutorial, 0) << "the tutorial's second path is accepted";
    ASSERT_TRUE(quiet(device, m));
  }
  ASSERT_TRUE(m->isEndGame);
  int deaths = 0;
  for (const auto& [cmd, params] : sent)
    deaths += cmd == "UpdateAfterBossDie";
  EXPECT_EQ(deaths, 2);
  // The server's answer opens the popup one second after it arrives.
  ASSERT_TRUE(device.waitFor([&] { return UserInfo::Node == 2; }));
  EXPECT_TRUE(GameStatic::IsNextNode);
  run(device, 1.2);
  ASSERT_TRUE(m->popUp->gameObject()->activeSelf());
  EXPECT_TRUE(m->popUp->IsWin());
  EXPECT_EQ(m->popUp->txtGold->text(), "+50");
  run(device, 4);
  ASSERT_FALSE(m->popUp->RowLabels().empty());
  for (qv::Text* label : m->popUp->RowLabels())
    EXPECT_EQ(label->text(), "+40");
  EXPECT_TRUE(m->popUp->btnOkay->gameObject()->activeSelf());
  EXPECT_EQ(server.sqlInt("SELECT node FROM users"), 2);
  EXPECT_EQ(server.sqlInt("SELECT gold FROM users") >= 50, true);
}

// The server refuses to open a battle the player has not the power for: the game does not start
// it (the server would pay nothing for it) and says why.
TEST_F(BattleServerTest, ABattleWithoutThePowerItCostsIsNotStarted) {
  Device device;
  device.client->ConnectServer("127.0.0.1", server.port(), "Quorvent", true);
  ASSERT_TRUE(device.waitFor([&] { return device.loggedIn() && GameStatic::ConfigMap; }));
  server.sql("UPDATE users SET power = 3");

  auto* main = GameObject::create("MainGameController")->addComponent<MainGameController>();
  main->CurrentNodeCampaign = 1;
  main->CurrentListBoss = std::vector<int32_t>{1, 2};
  main->TurnOfGame = 20;
  GameManager* m = GameManagerScene::Build();
  m->figureMaker = testFigureMaker(skeleton);
  m->gameObject()->setActive(true);
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  ASSERT_NE(device.popups->PopUpAlert, nullptr);
  EXPECT_EQ(device.popups->PopUpAlert->textTitle->text(), "Cannot start the battle");
  EXPECT_NE(device.popups->PopUpAlert->textInfo->text().find("needs 5 power and you have 3"),
            std::string::npos)
      << device.popups->PopUpAlert->textInfo->text();
  run(device, 2);
  EXPECT_EQ(m->RulesBattle(), nullptr);
  EXPECT_EQ(server.sqlInt("SELECT power FROM users"), 3);
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM open_battles"), 0);
}

}  // namespace
}  // namespace qv::e2e
