// A campaign battle played against the real game server: the battle is opened by
// "CallUpdatePower", every boss death is reported, the end report is answered and the rewards
// popup shows the answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BossController.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PetController.h"
#include "game/screens/PopUpEndGame.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"

namespace qv::e2e {
namespace {

using server::test::TestServer;

// Node 1 (the tutorial) with two bosses that fall to one hit each.
const char* kMap =
    R"([{"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{}"},
 {"node":2,"map_id":1,"list_boss_id":"1","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"gold\":200}","require":"","boss_key_id":1,"override_config":"{}"}])";
const char* kBosses =
    R"([{"id":1,"name":"Ember","hp":1,"skill_id":"1","damage":1,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":1,"skill_id":"1","damage":1,"diff":2,"branch":2}])";
const char* kMonsters =
    R"([{"id":1,"name":"A","hp":100,"skill_id":"","damage":10,"branch":1},
 {"id":2,"name":"B","hp":100,"skill_id":"","damage":10,"branch":2},
 {"id":3,"name":"C","hp":100,"skill_id":"","damage":10,"branch":3},
 {"id":4,"name":"D","hp":100,"skill_id":"","damage":10,"branch":4},
 {"id":5,"name":"E","hp":100,"skill_id":"","damage":10,"branch":5}])";
const char* kSkills = R"([{"skill_id":1,"detail":"never","config":"{\"turn\":9999}"}])";

class BattleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    server.files().write("configs/mapconfig", kMap);
    server.files().write("configs/bossconfig", kBosses);
    server.files().write("configs/monsterconfig", kMonsters);
    server.files().write("configs/skillconfig", kSkills);
    ASSERT_TRUE(server.start());
    std::string error;
    skeleton = SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
    ASSERT_TRUE(skeleton) << error;
    Camera::setMain(&camera);
  }
  void TearDown() override {
    Camera::setMain(nullptr);
    resetGameState();
  }

  HeroController* makeFigure(const std::string& name, bool boss, Transform* parent) {
    GameObject* go = GameObject::create(name, parent);
    go->addComponent<SortingGroup>();
    auto* anim = GameObject::create("Spine", &go->transform())->addComponent<SkeletonAnimation>();
    anim->setSkeletonData(skeleton);
    HeroController* figure = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                                  : go->addComponent<PetController>();
    figure->skeletonAnimation = anim;
    figure->heroSortingGroup = go->getComponent<SortingGroup>();
    figure->sourceProject = &GameObject::create("SourceProject", &go->transform())->transform();
    figure->sourceProjectSkill =
        &GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return figure;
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
  m->figureMaker = [this](const std::string& n, int32_t, bool boss, Transform* parent) {
    return makeFigure(n, boss, parent);
  };
  m->onCommandSent = [&sent](const std::string& cmd, const proto::Object& p) {
    sent.emplace_back(cmd, p.toJson());
  };
  m->gameObject()->setActive(true);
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

}  // namespace
}  // namespace qv::e2e
