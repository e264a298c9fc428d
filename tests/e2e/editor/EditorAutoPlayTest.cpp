// The editor bot of --autoplay --editor, in this process against the real server: start-up, the
// map's edit button, a changed scale saved and the refreshed records refilling form and map.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/EditorAutoPlay.h"
#include "e2e/ClientFixture.h"
#include "e2e/TinyCampaign.h"
#include "engine/analytics/AnalyticsSdk.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Md5.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/editor/EditorHelper.h"
#include "game/editor/NodeEditor.h"
#include "game/screens/HomeScene.h"
#include "game/screens/Node.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameServerClient.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/shared/GameUtilities.h"

namespace qv::e2e {
namespace {

// Lower-cases the platform name for use as a config key: it names the "version_build" entry and,
// behind "h_", each bundle's hash. The bundle folder on the server takes the name unchanged.
std::string platformKey() {
  std::string key = GameUtilities::GetPlatformAssetBundle();
  // The cast to unsigned char matters because std::tolower is undefined for negative char values.
  for (char& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The app's start with the editor offered and built, and the editor bot.
class EditorClient {
 public:
  // The engine is made current before any global state is set, and both scenes are registered
  // before InitScene is loaded by name. The caller keeps ownership of lines, which must outlive
  // this client because the report callback appends to it.
  EditorClient(const std::filesystem::path& folder, const std::string& url,
               std::vector<std::string>* lines)
      : platform_(folder.string()) {
    engine_.makeCurrent();
    Camera::setMain(&camera_);
    MainGameController::AppVersion = "1.0";
    AnalyticsController::SetSdk(std::make_shared<AnalyticsSdk>(folder));
    auto& scenes = engine_.scenes();
    HomeScene::Register(scenes);
    InitScene::Settings init;
    init.urlPath = url;
    init.showEditor = true;
    init.buildEditor = [] { EditorHelper::Create(); };
    InitScene::Register(scenes, init);
    scenes.loadScene("InitScene");
    EditorAutoPlay::Settings settings;
    settings.report = [lines](const std::string& line) { lines->push_back(line); };
    settings.onFinished = [this](bool) { finished_ = true; };
    bot = EditorAutoPlay::Create(std::move(settings));
  }
  // Runs while the members still exist, so the global camera pointer is cleared before camera_ is
  // destroyed.
  ~EditorClient() {
    engine_.makeCurrent();
    AnalyticsController::Shutdown();
    MainGameController::AppVersion.clear();
    Camera::setMain(nullptr);
  }
  // Runs frames until the bot reports its end or the limit is reached; 20000 frames of 1/60 s are
  // about 333 s of game time. Reaching the limit raises no error here, so the caller has to check
  // Finished().
  void run(int maxFrames = 20000) {
    for (int i = 0; i < maxFrames && !finished_; ++i) {
      engine_.runFrame(1.0 / 60);
      // Frames advance game time faster than real time, so a short real pause leaves the server
      // time to answer before the frame limit is used up.
      if (bot->WaitingOnNetwork()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  EditorAutoPlay* bot = nullptr;

 private:
  Platform platform_;
  Engine engine_;
  Camera camera_{540, 960};
  bool finished_ = false;
};

TEST(EditorAutoPlayTest, OpensTheFormSavesAScaleAndSeesTheMapRefilled) {
  resetGameState();
  TempFolder device;
  // The server needs the editor's login name in its settings before it starts, so a temporary
  // Platform on the client's own folder works it out first.
  std::string name;
  {
    Platform probe(device.path.string());
    name = GameServerClient::LoginName(probe);
  }
  server::test::TestServer server([name](server::ServerSettings& s) { s.editors = {name}; });
  ASSERT_TRUE(tiny::startServer(server));
  nlohmann::ordered_json version = nlohmann::ordered_json::object();
  for (const std::string bundle : {"main", "materialandshader"}) {
    BundleWriter writer(bundle);
    writer.addText(bundle, AssetType::Text, "bundle " + bundle);
    auto bytes = writer.build();
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    server.files().write(
        "AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/" + bundle,
        std::string(bytes->begin(), bytes->end()));
    // The hash is taken from the same bytes that were written to the server, so the listed version
    // and the served file agree.
    version[bundle] = {{"h_" + platformKey(), Md5::hex(*bytes)}};
  }
  // Built after the server has started because it carries the game port. The "1.0" equals the
  // AppVersion that EditorClient sets.
  nlohmann::ordered_json config = {
      {"version_build", {{platformKey(), "1.0"}}},
      {"server",
       {{"ip", "127.0.0.1"}, {"port", server.port()}, {"port_web", 1}, {"zone", "Quorvent"}}},
      {"version", version},
      {"game_data", {{"upgrade_monster", {0, 100, 200, 300}}}}};
  server.files().write("configs/gameconfig", config.dump());

  std::vector<std::string> lines;
  {
    // The client is given only the HTTP address; the game server's address and port are in the
    // config served there.
    EditorClient client(device.path, "http://127.0.0.1:" + std::to_string(server.httpPort()),
                        &lines);
    client.run();
    std::string report;
    for (const auto& l : lines)
      report += "\n  " + l;
    ASSERT_TRUE(client.bot->Finished()) << report;
    ASSERT_FALSE(client.bot->Failed()) << report;
    // Node 1's key boss is its second: its scale went from 1 to 1.25, on the map too.
    const nlohmann::json record = nlohmann::json::parse(
        server.sqlText("SELECT record FROM config_records WHERE kind='mapconfig' AND position=0"));
    // override_config is a string holding JSON inside the record, hence the second parse.
    EXPECT_EQ(nlohmann::json::parse(record["override_config"].get<std::string>())["boss2"]["scale"],
              1.25);
    Node* one = nullptr;
    for (Node* node : GameObject::findObjectsOfType<Node>(true))
      if (node->node == 1) one = node;
    ASSERT_TRUE(one);
    // 1.25 is exact in binary floating point, so comparing without a tolerance is sound.
    EXPECT_EQ(one->bossScale, 1.25f);
    EXPECT_FALSE(EditorHelper::Instance()->gameObject()->activeInHierarchy());  // closed again
  }
  // Stops the test before lines[1] is read from a list that is too short.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[1].find("scale 1 -> 1.25 saved"), std::string::npos) << lines[1];
  EXPECT_EQ(lines.back(), "autoplay: done");
  resetGameState();
}

}  // namespace
}  // namespace qv::e2e
