/*
 * Loads the home scene over five campaign records and drives its node popup: filling it for a
 * node, pressing play, and working out the wait for missing power. InitPopup turns a record into
 * boss icons, rewards and a power cost, and the play button then hands the node, bosses and turns
 * to the MainGameController. Records, player power and the controllers are reached through
 * statics, so the fixture sets the records before the scene loads and clears the shared values
 * after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/BundleCache.h"
#include "engine/assets/HttpClient.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/screens/BossIcon.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/screens/PopupNode.h"
#include "game/services/ConstantUrl.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Bosses are a comma-separated string, and gift and overrides are JSON text inside a string rather
// than nested objects, so the popup has to parse them a second time.
CampaignConfig record(int node, const std::string& bosses, int maxTurn, const std::string& gift,
                      const std::string& overrides) {
  return CampaignConfig(nlohmann::json{{"node", node},
                                       {"list_boss_id", bosses},
                                       {"max_turn", maxTurn},
                                       {"gift", gift},
                                       {"override_config", overrides}});
}

// The popup of the real home scene, with a few campaign records.
class PopupNodeTest : public ::testing::Test {
 protected:
  // The order matters: the tab is chosen before the scene loads, and a frame runs before the popup
  // is fetched through CampaignController::Instance().
  void SetUp() override {
    GameStatic::ConfigMap = std::vector<CampaignConfig>{
        record(1, "5", 12, R"({"exp_storage": 40, "gold": 150})", R"({"boss1": {"level": 4}})"),
        record(2, "3,7", 20, R"({"gold": 90})", "{}"),
        record(3, "11,12,13", 25, "{}", R"({"boss2": {"level": "9"}, "boss3": 5})"),
        // Longer numbers than the displays were made for.
        record(4, "8", 1500, R"({"gold": "7"})", R"({"boss1": {"level": 12345}})"),
    };
    // The one record with a power_cost, so it is the node for the tests of too little power.
    CampaignConfig costly(nlohmann::json{{"node", 5},
                                         {"list_boss_id", "2"},
                                         {"max_turn", 10},
                                         {"power_cost", 8},
                                         {"gift", "{}"},
                                         {"override_config", "{}"}});
    GameStatic::ConfigMap->push_back(costly);
    SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
    HomeScene::Register(engine.scenes());
    EXPECT_TRUE(engine.scenes().loadScene("HomeScene").ok);
    engine.runFrame(kFrame);
    popup = CampaignController::Instance()->popupNode;
    // Shown as the map shows it, so its play button is wired.
    popup->gameObject()->setActive(true);
  }
  // These statics outlive the fixture, so values left here would carry over into the next test.
  // MaxPower goes back to 100 because the wait test writes it.
  void TearDown() override {
    GameStatic::ConfigMap.reset();
    UserInfo::Power = 0;
    UserInfo::TimerPower = 0;
    UserInfo::MaxPower = 100;
  }

  qv::Engine engine;
  // Belongs to the loaded scene, not to the fixture; it is valid only while the engine above keeps
  // that scene.
  PopupNode* popup = nullptr;
};

// Expected popup contents for one node. The lists xs and levels run parallel to bosses, one entry
// per icon, and level 0 means the record overrides no usable level for that boss.
struct IconCase {
  int node;
  std::vector<int> bosses;
  std::vector<float> xs;
  std::vector<int> levels;
  float moveX;
  int turns;
  std::string exp;
  std::string gold;
};

// Slots are 300 apart and the row is centred with one extra slot for transformMove. With n bosses
// the first icon is at -150 * n and transformMove at 150 * n: three bosses give -450, -150, 150
// and then 450. Node 3 also covers a level given as the text "9", which counts as 9, and an
// override that is a bare number, which leaves level 0.
TEST_F(PopupNodeTest, BossIconsSitInARowOfOneSlotMoreWithTheirLevels) {
  const std::vector<IconCase> cases = {
      {1, {5}, {-150}, {4}, 150, 12, "40", "150"},
      {2, {3, 7}, {-300, 0}, {0, 0}, 300, 20, "0", "90"},
      {3, {11, 12, 13}, {-450, -150, 150}, {0, 9, 0}, 450, 25, "0", "0"},
      {4, {8}, {-150}, {12345}, 150, 1500, "0", "7"},
      // Refilled after a larger node: the old icons are gone.
      {1, {5}, {-150}, {4}, 150, 12, "40", "150"},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE("node " + std::to_string(c.node));
    qv::LogCapture log;
    popup->InitPopup(c.node);
    EXPECT_TRUE(popup->isDone);
    EXPECT_EQ(popup->node, c.node);
    EXPECT_EQ(popup->turnOfGame, c.turns);
    EXPECT_EQ(popup->listBoss, c.bosses);
    // A reward the gift doesn't mention shows as "0", and gold written as the text "7" shows like
    // a number.
    EXPECT_EQ(popup->txtExpBonus->text(), c.exp);
    EXPECT_EQ(popup->txtGoldBonus->text(), c.gold);
    EXPECT_TRUE(log.contains("goldGift " + c.gold));
    ASSERT_EQ(popup->Icons().size(), c.bosses.size());
    for (size_t k = 0; k < c.bosses.size(); ++k) {
      const BossIcon* icon = popup->Icons()[k];
      EXPECT_EQ(icon->BossId, c.bosses[k]);
      EXPECT_EQ(icon->Level, c.levels[k]);
      EXPECT_FLOAT_EQ(icon->transform().localPosition().x, c.xs[k]);
      EXPECT_EQ(icon->transform().parent(), popup->transformBossIcon);
      // At least one image per digit: level 12345 needs five. Spare images are accepted, so the
      // check doesn't depend on how many a display starts with.
      EXPECT_GE(icon->numberImage->rawImages.size(), std::to_string(c.levels[k]).size());
    }
    EXPECT_FLOAT_EQ(popup->transformMove->localPosition().x, c.moveX);
    EXPECT_FLOAT_EQ(popup->transformMove->localPosition().y, 200);
    EXPECT_GE(popup->numberImage->rawImages.size(), std::to_string(c.turns).size());
    // Icons() was checked before this frame; the children are counted after it, so icons of the
    // previous case that are waiting to be destroyed no longer count.
    engine.runFrame(kFrame);
    size_t live = 0;
    for (int i = 0; i < popup->transformBossIcon->childCount(); ++i)
      if (popup->transformBossIcon->child(i)->gameObject()->getComponent<BossIcon>()) ++live;
    EXPECT_EQ(live, c.bosses.size());
  }
}

TEST_F(PopupNodeTest, NodeWithoutRecordLogsAnErrorAndChangesNothing) {
  auto* mainGo = qv::GameObject::create("MainGameController");
  mainGo->setActive(false);  // its start-up sequence is not wanted here
  auto* main = mainGo->addComponent<MainGameController>();

  qv::LogCapture log;
  popup->InitPopup(99);
  // Both fragments must be in the same error line, so a general error without the node number
  // doesn't pass.
  bool found = false;
  for (const auto& line : log.lines()) {
    if (line.level == qv::LogLevel::Error &&
        line.text.find("data node cannot be null.") != std::string::npos &&
        line.text.find("node is 99") != std::string::npos)
      found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(popup->isDone);
  EXPECT_EQ(popup->node, 0);
  EXPECT_TRUE(popup->Icons().empty());
  // The button can be pressed with no node filled in; the controller must then keep node 0 and no
  // boss list.
  popup->btnPlay->onClick().invoke();
  EXPECT_EQ(main->CurrentNodeCampaign, 0);
  EXPECT_FALSE(main->CurrentListBoss.has_value());

  // A filled popup keeps its node when a bad number comes next.
  popup->InitPopup(2);
  // No record 40 exists, so the call must leave the earlier fill whole: node 2, its two icons and
  // isDone.
  popup->InitPopup(40);
  EXPECT_EQ(popup->node, 2);
  EXPECT_EQ(popup->Icons().size(), 2u);
  EXPECT_TRUE(popup->isDone);
}

TEST_F(PopupNodeTest, PlayButtonKeepsTheNodeAndLoadsTheBattle) {
  auto* mainGo = qv::GameObject::create("MainGameController");
  mainGo->setActive(false);
  auto* main = mainGo->addComponent<MainGameController>();
  // Nothing listens here: the battle's bundle is missing and the scene opens anyway.
  ConstantUrl::UrlPath = "http://127.0.0.1:1/";
  // The bundle cache gets its own folder under the temp directory, which is removed at the end of
  // the test.
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("qv_popup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  SceneController::Create(std::make_shared<qv::HttpClient>(),
                          std::make_shared<qv::BundleCache>(folder.string()));
  bool battleOpened = false;
  engine.scenes().registerScene("EmptyScene", [](qv::Scene&) {});
  // The scene builder only raises the flag, so the test sees the battle open without building it.
  engine.scenes().registerScene("CampaignScene", [&](qv::Scene&) { battleOpened = true; });

  popup->InitPopup(3);
  popup->btnPlay->onClick().invoke();
  // The node, bosses and turns are read before another frame runs, so they must be set by the
  // click itself and not by the later scene load.
  EXPECT_EQ(main->CurrentNodeCampaign, 3);
  ASSERT_TRUE(main->CurrentListBoss.has_value());
  EXPECT_EQ(*main->CurrentListBoss, (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(main->TurnOfGame, 25);
  // The scene opens some frames after the click, since the bundle request has to fail first.
  engine.runUntil([&] { return battleOpened; }, kFrame);
  EXPECT_TRUE(battleOpened);
  // UrlPath is static; the unreachable address must not stay for later tests.
  ConstantUrl::UrlPath.clear();
  std::filesystem::remove_all(folder);
}

// The wait until a node's power cost is there: the next point when the home's timer reaches
// 00:00 (300 - TimerPower seconds), then 300 s per point; none when it is there already, and
// never past the maximum, where regeneration stops.
TEST_F(PopupNodeTest, WaitUntilEnoughPower) {
  struct Case {
    int power, timer, max, cost;
    int seconds;
    std::string shown;
  };
  // Power 3 with cost 8 lacks five points: 300 - 100 = 200 s for the first and 4 * 300 for the
  // rest, 1400 s or 23:20. Hours show once they are needed, as in 3900 s giving 1:05:00. Cost 120
  // over a maximum of 100 can't be reached and gives -1, which has no text to compare.
  const Case cases[] = {
      {8, 0, 100, 8, 0, "00:00"},
      {9, 120, 100, 8, 0, "00:00"},
      {7, 0, 100, 8, 300, "05:00"},
      {7, 299, 100, 8, 1, "00:01"},
      {3, 100, 100, 8, 200 + 4 * 300, "23:20"},
      {0, 0, 100, 13, 13 * 300, "1:05:00"},
      {100, 0, 100, 120, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("power " + std::to_string(c.power) + " timer " + std::to_string(c.timer) +
                 " cost " + std::to_string(c.cost));
    UserInfo::Power = c.power;
    UserInfo::TimerPower = c.timer;
    UserInfo::MaxPower = c.max;
    EXPECT_EQ(PopupNode::SecondsUntilPower(c.cost), c.seconds);
    if (c.seconds >= 0) {
      EXPECT_EQ(PopupNode::FormatWait(c.seconds), c.shown);
    }
  }
}

// Short of the node's power the play button starts nothing; once the power is there it does.
TEST_F(PopupNodeTest, PlayButtonWaitsForThePowerTheNodeCosts) {
  auto* mainGo = qv::GameObject::create("MainGameController");
  mainGo->setActive(false);
  auto* main = mainGo->addComponent<MainGameController>();
  bool started = false;
  // Replaces the start of the battle with a flag, so the test needs no scene controller.
  CampaignController::Instance()->playGame = [&] { started = true; };
  UserInfo::Power = 5;
  UserInfo::TimerPower = 0;
  qv::LogCapture log;
  popup->InitPopup(5);
  EXPECT_EQ(popup->powerCost, 8);
  EXPECT_FALSE(popup->HasEnoughPower());
  popup->btnPlay->onClick().invoke();
  // The refusal must come before anything is handed over: the controller still has node 0.
  EXPECT_FALSE(started);
  EXPECT_EQ(main->CurrentNodeCampaign, 0);
  EXPECT_TRUE(log.contains("node 5 needs 8 power, the player has 5"));
  // The power regenerates while the popup is open.
  UserInfo::Power = 8;
  // InitPopup isn't called again; after one frame the open popup must accept the new power. Having
  // exactly the cost, 8 of 8, is enough.
  engine.runFrame(kFrame);
  popup->btnPlay->onClick().invoke();
  EXPECT_TRUE(started);
  EXPECT_EQ(main->CurrentNodeCampaign, 5);
}

}  // namespace
