// A new player's first battle through the client's own screens, played by the bot against the
// real game and content server: start-up, home, map, node popup, battle, rewards popup and back
// home; then the client starts again on the same device and server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlay.h"
#include "e2e/ClientFixture.h"
#include "e2e/TestFigures.h"
#include "e2e/TinyCampaign.h"
#include "engine/analytics/AnalyticsSdk.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Md5.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerScene.h"
#include "game/screens/HomeScene.h"
#include "game/screens/Node.h"
#include "game/services/AnalyticsController.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"
#include "server/TestServer.h"

namespace qv::e2e {
namespace {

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
      manager->figureMaker = testFigureMaker(skeleton_);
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
    // This map goes on to node 3.
    ASSERT_TRUE(
        tiny::startServer(server, tiny::map({tiny::kNodeOne, tiny::kNodeTwo, tiny::kNodeThree})));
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

namespace qv::e2e {
namespace {

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The simulator binary with these arguments: its exit status and standard output.
std::pair<int, std::string> simulator(std::vector<std::string> args,
                                      const std::filesystem::path& scratch) {
  const auto out = scratch / "sim-out.txt";
  std::vector<char*> argv{const_cast<char*>(QV_SIM_BINARY)};
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(o, 2);
    ::execv(QV_SIM_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  int code = -1;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
  return {code, readAll(out)};
}

TEST_F(NewPlayer, TheBattleIsKeptAsAReplayFileThatTheSimulatorPlaysBack) {
  AutoPlay::Settings settings;
  settings.battles = 1;
  settings.upgrade = false;
  {
    Client client(device.path, url(), skeleton, settings);
    client.runBot();
    ASSERT_TRUE(client.bot->Finished()) << failure(*client.bot);
  }
  const auto file = device.path / "replays" / "battle-000001.json";
  ASSERT_TRUE(std::filesystem::exists(file));
  const nlohmann::json replay = nlohmann::json::parse(readAll(file));
  EXPECT_EQ(replay["node"], 1);
  EXPECT_EQ(replay["result"]["status"], "win");
  EXPECT_EQ(replay["moves"].size(), replay["hashes"].size());
  auto [status, out] = simulator(
      {"--content", server.files().content().string(), "--replay", file.string()}, device.path);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("every state hash matched"), std::string::npos) << out;
  // A hash changed by hand is found at its move, with the board there.
  nlohmann::json changed = replay;
  changed["hashes"][0] = "0123456789abcdef";
  std::ofstream(device.path / "changed.json") << changed.dump();
  auto [badStatus, badOut] = simulator({"--content", server.files().content().string(), "--replay",
                                        (device.path / "changed.json").string()},
                                       device.path);
  EXPECT_EQ(badStatus, 1) << badOut;
  EXPECT_NE(badOut.find("first mismatch at move 1: expected 0123456789abcdef"), std::string::npos)
      << badOut;
}

}  // namespace
}  // namespace qv::e2e
