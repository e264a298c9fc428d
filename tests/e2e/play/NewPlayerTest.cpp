// A new player's first battle through the client's own screens, played by the bot against the
// real game and content server: start-up, home, map, node popup, battle, rewards popup and back
// home; then the client starts again on the same device and server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "engine/analytics/AnalyticsSdk.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Md5.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "game/battle/BossController.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PetController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/Node.h"
#include "game/services/AnalyticsController.h"
#include "game/services/AutoPlay.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"
#include "server/TestServer.h"

namespace qv::e2e {
namespace {

// Node 1 (the tutorial) and node 2, each boss falling to one hit, so a battle is a few moves.
const char* kMap =
    R"([{"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{}"},
 {"node":2,"map_id":1,"list_boss_id":"1","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"gold\":200}","require":"","boss_key_id":1,"override_config":"{}"},
 {"node":3,"map_id":1,"list_boss_id":"2","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"gold\":200}","require":"","boss_key_id":2,"override_config":"{}"}])";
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

std::string platformKey() {
  std::string key = GameUtilities::GetPlatformAssetBundle();
  for (char& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The node on the map with this number, or null.
Node* mapNode(int32_t number) {
  for (Node* node : GameObject::findObjectsOfType<Node>(true))
    if (node->node == number) return node;
  return nullptr;
}

// One start of the game on a device: the client's scenes as the app registers them (the battle
// with small test figures instead of the content's), "InitScene" opened and the bot started.
class Client {
 public:
  Client(const std::filesystem::path& folder, const std::string& url,
         std::shared_ptr<const SkeletonData> skeleton, AutoPlay::Settings settings)
      : platform_(folder.string()), skeleton_(std::move(skeleton)) {
    engine_.makeCurrent();
    Camera::setMain(&camera_);
    MainGameController::AppVersion = "1.0";
    AnalyticsController::SetSdk(std::make_shared<AnalyticsSdk>(folder));
    auto& scenes = engine_.scenes();
    HomeScene::Register(scenes);
    scenes.registerScene("CampaignScene", [this](Scene&) {
      GameManager* manager = GameManagerScene::Build();
      manager->figureMaker = [this](const std::string& name, int32_t, bool boss,
                                    Transform* parent) { return makeFigure(name, boss, parent); };
      manager->gameObject()->setActive(true);
    });
    InitScene::Settings init;
    init.urlPath = url;
    InitScene::Register(scenes, init);
    scenes.loadScene("InitScene");
    settings.onFinished = [this](bool) { finished_ = true; };
    bot = AutoPlay::Create(std::move(settings));
  }
  ~Client() {
    engine_.makeCurrent();
    AnalyticsController::Shutdown();
    MainGameController::AppVersion.clear();
    Camera::setMain(nullptr);
  }

  // Frames of 1/60 s until the bot is done, with real time for the network while it waits;
  // bounded, as the bot's own waits are.
  void runBot(int maxFrames = 40000) {
    for (int i = 0; i < maxFrames && !finished_; ++i) {
      engine_.runFrame(1.0 / 60);
      if (bot->WaitingOnNetwork()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  AutoPlay* bot = nullptr;

 private:
  HeroController* makeFigure(const std::string& name, bool boss, Transform* parent) {
    GameObject* go = GameObject::create(name, parent);
    go->addComponent<SortingGroup>();
    auto* anim = GameObject::create("Spine", &go->transform())->addComponent<SkeletonAnimation>();
    anim->setSkeletonData(skeleton_);
    HeroController* figure = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                                  : go->addComponent<PetController>();
    figure->skeletonAnimation = anim;
    figure->heroSortingGroup = go->getComponent<SortingGroup>();
    figure->sourceProject = &GameObject::create("SourceProject", &go->transform())->transform();
    figure->sourceProjectSkill =
        &GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return figure;
  }

  Platform platform_;
  Engine engine_;
  Camera camera_{540, 960};
  std::shared_ptr<const SkeletonData> skeleton_;
  bool finished_ = false;
};

class NewPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    server.files().write("configs/mapconfig", kMap);
    server.files().write("configs/bossconfig", kBosses);
    server.files().write("configs/monsterconfig", kMonsters);
    server.files().write("configs/skillconfig", kSkills);
    ASSERT_TRUE(server.start());
    publish();
    std::string error;
    skeleton = SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
    ASSERT_TRUE(skeleton) << error;
  }
  void TearDown() override { resetGameState(); }

  // Three small bundles and the configuration file pointing at the server's game port.
  void publish() {
    nlohmann::ordered_json version = nlohmann::ordered_json::object();
    for (const std::string name : {"main", "materialandshader", "boss1"}) {
      BundleWriter writer(name);
      writer.addText(name, AssetType::Text, "bundle " + name);
      auto bytes = writer.build();
      ASSERT_TRUE(bytes.ok()) << bytes.error();
      server.files().write(
          "AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/" + name,
          std::string(bytes->begin(), bytes->end()));
      version[name] = {{"h_" + platformKey(), Md5::hex(*bytes)}};
    }
    nlohmann::ordered_json config = {
        {"version_build", {{platformKey(), "1.0"}}},
        {"server",
         {{"ip", "127.0.0.1"}, {"port", server.port()}, {"port_web", 1}, {"zone", "Quorvent"}}},
        {"version", version},
        {"game_data", {{"upgrade_monster", {0, 100, 200, 300}}}}};
    server.files().write("configs/gameconfig", config.dump());
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  static std::string failure(const AutoPlay& bot) {
    std::string out = bot.Failure();
    for (const std::string& line : bot.ReportLines())
      out += "\n  " + line;
    return out;
  }

  server::test::TestServer server;
  TempFolder device;
  std::shared_ptr<const SkeletonData> skeleton;
};

TEST_F(NewPlayer, WinsNodeOneAndFindsNodeTwoPresentAfterARestartToo) {
  {
    AutoPlay::Settings settings;
    settings.battles = 1;
    settings.upgrade = false;
    Client client(device.path, url(), skeleton, settings);
    client.runBot();
    const AutoPlay& bot = *client.bot;
    ASSERT_TRUE(bot.Finished()) << "stage " << bot.StageName();
    ASSERT_FALSE(bot.Failed()) << failure(bot);
    ASSERT_EQ(bot.Battles().size(), 1u);
    EXPECT_EQ(bot.Battles()[0].node, 1);
    EXPECT_TRUE(bot.Battles()[0].win);
    EXPECT_GT(bot.Battles()[0].turns, 0);
    EXPECT_EQ(bot.Battles()[0].nodeAfter, 2);
    // Back on the home map: node 1 done, node 2 the present one.
    EXPECT_EQ(UserInfo::Node, 2);
    Node* one = mapNode(1);
    Node* two = mapNode(2);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->statusNode, Node::StatusNode::Past);
    EXPECT_EQ(two->statusNode, Node::StatusNode::Present);
    EXPECT_EQ(server.sqlInt("SELECT node FROM users"), 2);
  }
  resetGameState();
  {
    LogCapture log;
    AutoPlay::Settings settings;
    settings.battles = 0;
    settings.upgrade = false;
    Client client(device.path, url(), skeleton, settings);
    client.runBot();
    const AutoPlay& bot = *client.bot;
    ASSERT_FALSE(bot.Failed()) << failure(bot);
    ASSERT_TRUE(bot.Finished());
    // The same player (one profile on the server), kept by the server.
    EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(UserInfo::Node, 2);
    Node* two = mapNode(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->statusNode, Node::StatusNode::Present);
    // Every bundle from the device's cache.
    EXPECT_FALSE(log.contains("Downloading"));
    EXPECT_TRUE(log.contains("Bundle main from the cache"));
    ASSERT_FALSE(bot.ReportLines().empty());
    EXPECT_NE(bot.ReportLines()[0].find("node=2 "), std::string::npos) << bot.ReportLines()[0];
    EXPECT_NE(bot.ReportLines()[0].find("bundles_downloaded=0"), std::string::npos);
  }
}

TEST_F(NewPlayer, ABotThatCannotReachHomeFailsWithAClearLineInsteadOfWaiting) {
  AutoPlay::Settings settings;
  settings.homeFrames = 120;
  // Nothing listens there.
  Client client(device.path, "http://127.0.0.1:1/", skeleton, settings);
  client.runBot(1000);
  const AutoPlay& bot = *client.bot;
  ASSERT_TRUE(bot.Finished());
  EXPECT_TRUE(bot.Failed());
  EXPECT_EQ(bot.StageName(), "home");
  ASSERT_FALSE(bot.ReportLines().empty());
  EXPECT_NE(bot.ReportLines().back().find("FAILED stage=home"), std::string::npos)
      << bot.ReportLines().back();
  EXPECT_NE(bot.ReportLines().back().find("not within 120 frames"), std::string::npos);
}

}  // namespace
}  // namespace qv::e2e
