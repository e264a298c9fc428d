// Start-up against the real content and game server: configuration file, version check, bundle
// cache, data files, login and the home scene.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/ClientFixture.h"
#include "engine/analytics/AnalyticsSdk.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/Md5.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"
#include "game/effects/ConnectionWeakAnimation.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameServerClient.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "server/TestServer.h"

namespace qv::e2e {
namespace {

using Stage = MainGameController::Stage;

std::string platformKey() {
  std::string key = GameUtilities::GetPlatformAssetBundle();
  for (char& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// One install of the game: its own data folder (kept between starts when given), an engine on
// the virtual clock, the analytics service writing into the folder, and "InitScene" opened.
class Install {
 public:
  Install(const std::filesystem::path& folder, const std::string& url,
          const std::string& appVersion = "1.0")
      : folder_(folder), platform_(folder.string()) {
    engine_.makeCurrent();
    MainGameController::AppVersion = appVersion;
    AnalyticsController::SetSdk(std::make_shared<AnalyticsSdk>(folder));
    AnalyticsController::Create();
    // Events sent before the service is ready are dropped; wait so the test sees them all.
    for (int i = 0; i < 5000 && !AnalyticsController::isComplete.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    InitScene::Settings settings;
    settings.urlPath = url;
    InitScene::Register(engine_.scenes(), settings);
    engine_.scenes().loadScene("InitScene");
    main = MainGameController::Instance();
  }
  ~Install() {
    engine_.makeCurrent();
    AnalyticsController::Shutdown();
    MainGameController::AppVersion.clear();
  }

  // Frames of `dt` seconds (0: the clock stands still) with real time between them for the
  // network, until `done` holds; false when it never does within about `maxMillis`.
  bool waitFor(const std::function<bool()>& done, int maxMillis = 15000, double dt = 0.02) {
    for (int i = 0; i < maxMillis; ++i) {
      engine_.runFrame(dt);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Frames of `step` seconds on the virtual clock, `seconds` in all.
  void advance(double seconds, double step = 0.25) {
    for (double done = 0; done < seconds - 1e-9; done += step)
      engine_.runFrame(step);
  }
  bool onHome() {
    return engine_.scenes().activeScene().name() == "HomeScene" && main->stage() == Stage::LoggedIn;
  }
  bool waitForHome() {
    return waitFor([this] { return onHome(); });
  }
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    std::ifstream in(folder_ / "analytics_events.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object()) names.push_back(j.value("event", ""));
    }
    return names;
  }
  const PopUpAlert& alert() const { return *PopUpController::Instance()->PopUpAlert; }
  bool alertOpen() const { return !PopUpController::Instance()->CanAction(); }

  MainGameController* main = nullptr;

 private:
  std::filesystem::path folder_;
  Platform platform_;
  Engine engine_;
};

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const Text* label) {
  return label ? std::string(label->text()) : std::string();
}

// Presses the alert's one button.
void pressAlertButton(const Install& app) {
  ASSERT_TRUE(app.alert().callBackClose);
  auto press = app.alert().callBackClose;
  press();
}

// The "Bundle ..." lines start-up logs, one per bundle in fetch order.
std::vector<std::string> bundleLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines())
    if (line.text.rfind("Bundle ", 0) == 0) out.push_back(line.text);
  return out;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    ASSERT_TRUE(server.start());
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  // Publishes bundles (name, revision) in this order; `noHash` ones get no hash for this
  // platform. Returns nothing: the configuration file is rewritten with the real game port.
  void publish(const std::vector<std::pair<std::string, int>>& bundles,
               const std::string& versionBuild = "1.0",
               const std::vector<std::string>& noHash = {}) {
    nlohmann::ordered_json version = nlohmann::ordered_json::object();
    for (const auto& [name, revision] : bundles) {
      BundleWriter writer(name);
      writer.addText(name, AssetType::Text, "revision " + std::to_string(revision));
      auto bytes = writer.build();
      ASSERT_TRUE(bytes.ok()) << bytes.error();
      server.files().write(
          "AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/" + name,
          std::string(bytes->begin(), bytes->end()));
      bool hashless = std::find(noHash.begin(), noHash.end(), name) != noHash.end();
      version[name] = hashless ? nlohmann::ordered_json{{"h_elsewhere", Md5::hex(*bytes)}}
                               : nlohmann::ordered_json{{"h_" + platformKey(), Md5::hex(*bytes)}};
    }
    nlohmann::ordered_json config = {
        {"version_build", {{platformKey(), versionBuild}}},
        {"server",
         {{"ip", "127.0.0.1"}, {"port", server.port()}, {"port_web", 1}, {"zone", "Quorvent"}}},
        {"version", version},
        {"game_data", {{"upgrade_monster", {0, 100, 200, 300}}}}};
    server.files().write("configs/gameconfig", config.dump());
  }

  static std::string bundleText(MainGameController* main, const std::string& name) {
    auto bundle = main->GetAssetBundleByKey(name);
    if (!bundle) return "(none)";
    auto asset = bundle->load(name, AssetType::Text);
    return asset ? std::string(asset->text()) : std::string("(bad)");
  }

  // Milliseconds the server holds every ping answer back (a fixture may set it before SetUp).
  int pingDelayMs_ = 0;
  server::test::TestServer server{
      [this](server::ServerSettings& s) { s.pingDelayMs = pingDelayMs_; }};
  TempFolder device;
};

TEST_F(Startup, FirstStartDownloadsAllLogsInOnHomeAndARestartUsesTheCache) {
  publish({{"main", 1}, {"materialandshader", 1}, {"boss1", 1}});
  {
    LogCapture log;
    Install app(device.path, url());
    ASSERT_TRUE(app.waitForHome()) << "stage " << static_cast<int>(app.main->stage());
    EXPECT_EQ(bundleLines(log),
              (std::vector<std::string>{"Bundle main Downloading: 1/3",
                                        "Bundle materialandshader Downloading: 2/3",
                                        "Bundle boss1 Downloading: 3/3"}));
    // The start scene's controllers outlive the change to the home scene.
    EXPECT_EQ(MainGameController::Instance(), app.main);
    EXPECT_TRUE(SceneController::Instance());
    EXPECT_TRUE(GameServerClient::Instance());
    EXPECT_TRUE(SoundController::Instance());
    EXPECT_TRUE(AdvertisingController::Instance());
    EXPECT_TRUE(AnalyticsController::Instance());
    EXPECT_TRUE(PopUpController::Instance());
    EXPECT_EQ(app.main->countNewAsset, 3);
    EXPECT_EQ(bundleText(app.main, "boss1"), "revision 1");
    EXPECT_TRUE(app.main->MainAssetBundle);
    EXPECT_TRUE(GameServerClient::Instance()->IsConnected());
    EXPECT_EQ(UserInfo::Node, 1);
    ASSERT_TRUE(GameStatic::ConfigMap.has_value());
    EXPECT_FALSE(GameStatic::ConfigMap->empty());
    EXPECT_EQ(GameStatic::GameConfig["upgrade_monster"].size(), 4u);
    auto events = app.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res_complete"), 1);
    // The power timer runs from the login on: below the maximum it counts down.
    EXPECT_EQ(app.main->TextTimerPower, "");
    UserInfo::Power = 50;
    EXPECT_TRUE(app.waitFor([&] { return !app.main->TextTimerPower.empty(); }, 500));
  }
  std::filesystem::remove(device.path / "analytics_events.jsonl");
  resetGameState();
  {
    LogCapture log;
    Install app(device.path, url());
    ASSERT_TRUE(app.waitForHome());
    EXPECT_FALSE(log.contains("Downloading"));
    EXPECT_EQ(bundleLines(log).size(), 3u);
    EXPECT_EQ(app.main->countNewAsset, 0);
    EXPECT_EQ(bundleText(app.main, "main"), "revision 1");
    auto events = app.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res_complete"), 0);
    EXPECT_EQ(UserInfo::Node, 1);
  }
}

TEST_F(Startup, OnlyChangedBundlesDownloadAndComeFirstInTheFilesOrder) {
  publish({{"main", 1}, {"zeta", 1}, {"boss2", 1}, {"materialandshader", 1}, {"alpha", 1}});
  {
    Install app(device.path, url());
    ASSERT_TRUE(app.waitForHome());
  }
  resetGameState();
  publish({{"main", 1}, {"zeta", 2}, {"boss2", 2}, {"materialandshader", 1}, {"alpha", 2}});
  LogCapture log;
  Install app(device.path, url());
  ASSERT_TRUE(app.waitForHome());
  EXPECT_EQ(bundleLines(log), (std::vector<std::string>{
                                  "Bundle zeta Downloading: 1/3", "Bundle boss2 Downloading: 2/3",
                                  "Bundle alpha Downloading: 3/3", "Bundle main from the cache",
                                  "Bundle materialandshader from the cache"}));
  EXPECT_EQ(bundleText(app.main, "zeta"), "revision 2");
  EXPECT_EQ(bundleText(app.main, "materialandshader"), "revision 1");
  // The replaced versions are gone from the device.
  BundleCache cache((device.path / "bundles").string());
  EXPECT_EQ(cache.versions("zeta").size(), 1u);
  EXPECT_EQ(cache.versions("main").size(), 1u);
  auto events = app.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res"), 1);  // first start
}

TEST_F(Startup, ABundleWithoutAHashForThePlatformIsFetchedButNotCounted) {
  publish({{"main", 1}, {"extra", 1}}, "1.0", {"extra"});
  LogCapture log;
  Install app(device.path, url());
  ASSERT_TRUE(app.waitForHome());
  EXPECT_EQ(app.main->countNewAsset, 1);
  EXPECT_EQ(bundleLines(log), (std::vector<std::string>{"Bundle main Downloading: 1/1",
                                                        "Bundle extra without a hash"}));
  EXPECT_EQ(bundleText(app.main, "extra"), "revision 1");
  // Not every bundle was counted, so this is not a first download.
  auto events = app.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "first_download_res"), 0);
}

TEST_F(Startup, AnOlderAppStopsAtTheOutOfDatePopup) {
  publish({{"main", 1}}, "1.2");
  LogCapture log;
  Install app(device.path, url(), "1.10");  // 1.10 < 1.2 as decimal numbers
  ASSERT_TRUE(app.waitFor([&] { return app.main->stage() == Stage::OutOfDate; }));
  ASSERT_TRUE(app.alertOpen());
  EXPECT_EQ(app.alert().textTitle ? std::string(app.alert().textTitle->text()) : std::string(),
            "Out of date");
  ASSERT_TRUE(app.alert().callBackClose);
  auto openStore = app.alert().callBackClose;
  openStore();  // no store page is set in tests
  EXPECT_TRUE(log.contains("no store page set"));
  app.waitFor([] { return false; }, 100);
  EXPECT_EQ(app.main->stage(), Stage::OutOfDate);
  EXPECT_FALSE(log.contains("Bundle "));
  EXPECT_FALSE(GameServerClient::Instance()->IsConnected());
}

TEST_F(Startup, AnUnreachableConfigurationOffersTryAgainWhichCarriesOn) {
  publish({{"main", 1}});
  auto config = server.files().content() / "configs" / "gameconfig";
  auto saved = config.string() + ".saved";
  std::filesystem::rename(config, saved);
  Install app(device.path, url());
  ASSERT_TRUE(app.waitFor([&] { return app.main->stage() == Stage::ConfigFailed; }));
  ASSERT_TRUE(app.alertOpen());
  EXPECT_EQ(app.alert().textTitle ? std::string(app.alert().textTitle->text()) : std::string(),
            "Connection Error");
  auto events = app.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "connection_host_error"), 1);

  std::filesystem::rename(saved, config);
  ASSERT_TRUE(app.alert().callBackClose);
  auto press = app.alert().callBackClose;
  press();
  EXPECT_FALSE(app.alertOpen());
  ASSERT_TRUE(SceneController::Instance()->txtStatus);
  // The press shows "Retry" and starts again at once; the content server can answer within that
  // same call (the retry polls before its first frame), and then the status has moved on to the
  // first bundle already.
  const std::string status(SceneController::Instance()->txtStatus->text());
  EXPECT_TRUE(status == "Retry" || status.rfind("Downloading: ", 0) == 0) << status;
  ASSERT_TRUE(app.waitForHome());
}

TEST_F(Startup, ABrokenConfigurationShowsTheAlertAndTryAgainCarriesOnOnceItIsMended) {
  publish({{"main", 1}});
  const auto config = server.files().content() / "configs" / "gameconfig";
  const std::string good = readText(config);
  const std::string serverEntry = R"("server":{"ip":"127.0.0.1","port":1,"zone":"Quorvent"})";
  const std::string build = R"("version_build":{")" + platformKey() + R"(":"1.0"})";
  const std::string version = R"("version":{"main":{}})";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"cut short on the way", good.substr(0, good.size() / 2)},
      {"not JSON", "<html>"},
      {"a list", "[1,2]"},
      {"no entry for the platform",
       R"({"version_build":{"elsewhere":"1.0"},)" + serverEntry + "," + version + "}"},
      {"server without a port",
       "{" + build + R"(,"server":{"ip":"127.0.0.1","zone":"Quorvent"},)" + version + "}"},
      {"no bundle list", "{" + build + "," + serverEntry + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    server.files().write("configs/gameconfig", c.text);
    TempFolder folder;
    LogCapture log;
    Install app(folder.path, url());
    ASSERT_TRUE(app.waitFor([&] { return app.main->stage() == Stage::BadConfig; }));
    EXPECT_TRUE(log.contains("gameconfig: "));
    EXPECT_FALSE(log.contains("Bundle "));
    ASSERT_TRUE(app.alertOpen()) << "a black screen without a word";
    EXPECT_EQ(text(app.alert().textTitle), "Connection Error");
    EXPECT_EQ(text(app.alert().textButton), "Try again");
    auto events = app.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "connection_host_error"), 1);
    if (&c != &cases[0]) continue;
    // Mended on the server, "Try again" goes all the way home.
    server.files().write("configs/gameconfig", good);
    pressAlertButton(app);
    EXPECT_FALSE(app.alertOpen());
    ASSERT_TRUE(app.waitForHome());
  }
}

// A bundle cut short, or whose bytes are not the ones the configuration's hash names, is never
// registered nor cached: start-up stops at the alert, and "Try again" fetches it whole.
TEST_F(Startup, ADamagedBundleIsNeverUsedNorCachedAndTryAgainFetchesItWhole) {
  const std::string path = "AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/";
  publish({{"main", 1}, {"materialandshader", 1}});
  const std::string good = readText(server.files().content() / (path + "materialandshader"));
  const std::string configWithRevision1 =
      readText(server.files().content() / "configs" / "gameconfig");
  publish({{"main", 1}, {"materialandshader", 2}});
  const std::string otherBytes = readText(server.files().content() / (path + "materialandshader"));
  struct Case {
    const char* what;
    std::string served;
  };
  const Case cases[] = {{"cut short", good.substr(0, good.size() - 40)},
                        {"another revision's bytes", otherBytes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    server.files().write("configs/gameconfig", configWithRevision1);
    server.files().write(path + "materialandshader", c.served);
    TempFolder folder;
    LogCapture log;
    Install app(folder.path, url());
    ASSERT_TRUE(app.waitFor([&] { return app.main->stage() == Stage::BadBundle; }));
    EXPECT_TRUE(log.contains("bundle materialandshader not loaded"));
    EXPECT_EQ(app.main->GetAssetBundleByKey("materialandshader"), nullptr);
    BundleCache cache((folder.path / "bundles").string());
    EXPECT_TRUE(cache.versions("materialandshader").empty()) << "a damaged copy was kept";
    EXPECT_EQ(cache.versions("main").size(), 1u) << "the good bundle before it stays cached";
    ASSERT_TRUE(app.alertOpen());
    EXPECT_EQ(text(app.alert().textTitle), "Connection Error");
    EXPECT_EQ(text(app.alert().textButton), "Try again");
    EXPECT_FALSE(GameServerClient::Instance()->IsConnected());

    server.files().write(path + "materialandshader", good);
    log.clear();
    pressAlertButton(app);
    ASSERT_TRUE(app.waitForHome());
    // Only the mended bundle is fetched again, counted on its own.
    EXPECT_EQ(bundleLines(log),
              (std::vector<std::string>{"Bundle materialandshader Downloading: 1/1",
                                        "Bundle main from the cache"}));
    EXPECT_EQ(bundleText(app.main, "materialandshader"), "revision 1");
    EXPECT_EQ(cache.versions("materialandshader").size(), 1u);
  }
}

TEST_F(Startup, ADamagedOrMissingDataFileStopsAtTheAlertBeforeConnecting) {
  publish({{"main", 1}});
  const auto content = server.files().content() / "configs";
  const std::string boss = readText(content / "bossconfig");
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* logged;
    bool mapRead;  // the files are all fetched before any is read
  };
  const Case cases[] = {
      {"not a list", [&] { server.files().write("configs/bossconfig", R"({"id":1})"); },
       "configs/bossconfig is not a JSON list", true},
      {"cut short",
       [&] { server.files().write("configs/bossconfig", boss.substr(0, boss.size() / 2)); },
       "configs/bossconfig is not a JSON list", true},
      {"missing", [&] { std::filesystem::remove(content / "bossconfig"); },
       "configs/bossconfig: ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    c.damage();
    TempFolder folder;
    LogCapture log;
    Install app(folder.path, url());
    ASSERT_TRUE(app.waitFor([&] { return app.main->stage() == Stage::BadDataFile; }));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(GameStatic::ConfigMap.has_value(), c.mapRead);  // read before the bad one
    EXPECT_FALSE(GameStatic::ConfigMonster.has_value());
    ASSERT_TRUE(app.alertOpen());
    EXPECT_EQ(text(app.alert().textButton), "Try again");
    app.waitFor([] { return false; }, 100);
    EXPECT_FALSE(GameServerClient::Instance()->IsConnected());
    server.files().write("configs/bossconfig", boss);
    pressAlertButton(app);
    ASSERT_TRUE(app.waitForHome());
  }
}

// The game server client that start-up makes carries its weak-connection indicator: hidden
// while pings are answered in time, up on the screen when a tick finds its ping unanswered, and
// down again after three good ticks, whatever the scene.
class StartupSlowPings : public Startup {
 protected:
  // Long enough that fast-forwarding past a tick (a few milliseconds) always beats the answer.
  StartupSlowPings() { pingDelayMs_ = 700; }
};

TEST_F(StartupSlowPings, TheWeakConnectionIndicatorComesUpForAnUnansweredPing) {
  publish({{"main", 1}});
  Install app(device.path, url());
  ASSERT_TRUE(app.waitForHome());
  GameServerClient* client = GameServerClient::Instance();
  ASSERT_TRUE(client->transformConnectionWeak) << "start-up made no indicator";
  GameObject* indicator = client->transformConnectionWeak.get();
  EXPECT_FALSE(indicator->activeInHierarchy());
  auto answered = [&] { return client->timerPing == 0; };

  app.advance(GameServerClient::kPingInterval);  // ping 1 sent
  ASSERT_NE(client->timerPing, 0);
  app.advance(GameServerClient::kPingInterval);  // the next tick finds it unanswered
  EXPECT_TRUE(indicator->activeInHierarchy());
  ASSERT_NE(indicator->getComponent<ConnectionWeakAnimation>(), nullptr);
  // Good ticks: the late answer, the next tick, its answer. The clock stands still while the
  // answers are on their way, so no tick passes in between.
  ASSERT_TRUE(app.waitFor(answered, 5000, 0));
  app.advance(GameServerClient::kPingInterval);
  EXPECT_TRUE(indicator->activeInHierarchy());
  ASSERT_TRUE(app.waitFor(answered, 5000, 0));
  EXPECT_FALSE(indicator->activeInHierarchy());
  EXPECT_EQ(app.main->stage(), Stage::LoggedIn);
}

}  // namespace
}  // namespace qv::e2e
