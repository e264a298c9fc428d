/*
 * Runs start-up as one routine: it fetches the game configuration, checks the app version, fetches
 * the asset bundles, fetches and parses four data files, and then connects to the game server.
 * stage_ records how far this got. A failed download or bad file ends the routine and shows a
 * popup whose button starts it again from the configuration. Login comes back through
 * GameServerClient::HandleConnectSuccess, which opens the game and starts the power timer, if need
 * be after waiting for the server's configuration answers.
 */
#include "game/services/MainGameController.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "engine/assets/BundleCache.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/HttpClient.h"
#include "engine/assets/HttpRequest.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "game/services/AnalyticsController.h"
#include "game/services/ConstantUrl.h"
#include "game/services/Dialog.h"
#include "game/services/GameServerClient.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"

namespace {

// Both folder names end in "/" because addresses are built by plain joining.
const std::string kFolderAssetBundle = "AssetBundlesExport/";
const std::string kFolderConfig = "configs/";
// Bundles are registered under their names from the configuration's "version" object, so these two
// must match the names used there.
const std::string kMainBundle = "main";
const std::string kMaterialAndShaderBundle = "materialandshader";

std::string lower(std::string text) {
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Null when no platform is running; callers then skip the stored hashes.
qv::KeyValueStore* prefs() {
  qv::Platform* platform = qv::Platform::current();
  return platform ? &platform->prefs() : nullptr;
}

// Waits for a request frame by frame, polling the client.
qv::Routine awaitRequest(qv::HttpClient& http, std::shared_ptr<qv::HttpRequest> request) {
  // The routine holds its own share of the request, so the request lives until the wait ends. The
  // client is held by reference and must outlive the wait.
  while (!request->done()) {
    http.poll();
    // Checked again after polling, so a request that finishes in this poll does not cost another
    // frame.
    if (request->done()) break;
    co_await qv::NextFrame{};
  }
}

}  // namespace

MainGameController* MainGameController::Create(std::shared_ptr<qv::HttpClient> http,
                                               std::shared_ptr<qv::BundleCache> cache) {
  auto* go = qv::GameObject::create("MainGameController");
  // The object stays inactive until the client and cache are in place, so the controller becomes
  // active with both already set.
  go->setActive(false);
  auto* controller = go->addComponent<MainGameController>();
  controller->http_ = std::move(http);
  controller->cache_ = std::move(cache);
  go->setActive(true);
  return controller;
}

void MainGameController::AddAssetBundle(const std::string& key,
                                        std::shared_ptr<qv::ContentBundle> bundle) {
  // A bundle fetched again under the same name, as on a retry, replaces the earlier one.
  DictionaryAssetBundle[key] = std::move(bundle);
}

std::shared_ptr<qv::ContentBundle> MainGameController::GetAssetBundleByKey(
    const std::string& key) const {
  auto it = DictionaryAssetBundle.find(key);
  return it == DictionaryAssetBundle.end() ? nullptr : it->second;
}

void MainGameController::awake() {
  if (canvasEditor) {
    canvasEditor->setActive(false);
    if (ShowEditor && canvasEditor->transform().parent())
      canvasEditor->transform().parent()->gameObject()->setActive(true);
  }
  DictionaryAssetBundle.clear();
  // A version set beforehand is kept; only an empty one is taken from the application.
  if (AppVersion.empty()) AppVersion = qv::Application::version();
  qv::Log::info("version " + AppVersion);
  if (qv::Platform* platform = qv::Platform::current()) {
    platform->app().setRunInBackground(true);
    platform->app().setTargetFrameRate(60);
    // The handler looks the controller up on each call and holds no pointer to it, so it stays
    // valid after the controller is gone.
    platform->app().onPause([](bool paused) {
      if (MainGameController* main = MainGameController::Instance())
        main->OnApplicationPause(paused);
    });
  }
  qv::Singleton<MainGameController>::awake();
}

void MainGameController::start() {
  // Keeps a second start from running two loading routines side by side.
  if (started_) return;
  started_ = true;
  ShowStatus("");
  // The start scene sets the address; a controller made elsewhere (tools, tests) has none.
  if (ConstantUrl::UrlPath.empty()) {
    qv::Log::warning("MainGameController: no content server address, nothing loaded");
    return;
  }
  startRoutine(LoadingFromServer());
}

void MainGameController::onDestroy() {
  if (GameServerClient* client = GameServerClient::Instance()) {
    // The handler captured this controller's bare pointer, so it must not outlive it.
    if (client->HandleConnectSuccess) client->HandleConnectSuccess = nullptr;
  }
}

qv::HttpClient& MainGameController::http() {
  // Covers a controller made without a client, such as one added straight to an object.
  if (!http_) http_ = std::make_shared<qv::HttpClient>();
  return *http_;
}

qv::BundleCache& MainGameController::cache() {
  if (!cache_) {
    qv::Platform* platform = qv::Platform::current();
    auto folder = platform ? platform->dataFolder() : qv::DataFolder::resolve();
    // This is the same "bundles" folder the start scene uses, so bundles already stored there can
    // be found.
    cache_ = std::make_shared<qv::BundleCache>((folder / "bundles").string());
  }
  return *cache_;
}

void MainGameController::ShowStatus(const std::string& text) {
  if (SceneController* scenes = SceneController::Instance()) scenes->ShowTextStatus(text);
}

void MainGameController::ShowProgress(float progress) {
  if (SceneController* scenes = SceneController::Instance()) scenes->ShowLoadProgress(progress);
}

std::string MainGameController::getUrlPathBundle(const std::string& bundle) const {
  // For "main" this gives the address, then "AssetBundlesExport/", the platform's folder, "/" and
  // "main".
  return ConstantUrl::UrlPath + kFolderAssetBundle + GameUtilities::GetPlatformAssetBundle() + "/" +
         bundle;
}

std::string MainGameController::getCacheAsset(const std::string& asset) {
  return "Asset_" + asset;
}

// Takes a JSON number or a string that is a plain decimal from end to end. "1.25" gives 1.25, but
// "1.2.3" stops at the second dot and gives 0, as does other text that cannot be read whole.
double MainGameController::ParseVersion(const nlohmann::ordered_json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  const std::string& text = value.get_ref<const std::string&>();
  double out = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return out;
}

// Lists the bundles in the configuration's order and notes which are cached under the server's
// hash. It adds the missing ones to countNewAsset without resetting it, so the caller must set
// that to zero first.
std::vector<MainGameController::DataAsset> MainGameController::getNewAssetDownload(
    const nlohmann::ordered_json& versionObject) {
  std::vector<DataAsset> list;
  if (!versionObject.is_object()) return list;
  const std::string key = "h_" + lower(GameUtilities::GetPlatformAssetBundle());
  for (const auto& [name, entry] : versionObject.items()) {
    DataAsset asset;
    asset.NameAsset = name;
    // A bundle without a hash for this platform stays in the list with an empty ServerHash: it is
    // still fetched but not counted as new.
    if (!entry.is_object() || !entry.contains(key)) {
      list.push_back(asset);
      continue;
    }
    const auto& hash = entry[key];
    // A hash written as a number is used as its digits, so 123 becomes "123".
    asset.ServerHash = hash.is_string() ? hash.get<std::string>() : hash.dump();
    if (qv::KeyValueStore* store = prefs())
      asset.CacheHash = store->getString(GameUtilities::GetPlayerRef(getCacheAsset(name)));
    // The server's hash decides this, not the stored CacheHash read above.
    asset.HaveCache = cache().isCached(name, asset.ServerHash);
    list.push_back(asset);
    if (!asset.HaveCache) ++countNewAsset;
  }
  return list;
}

qv::Routine MainGameController::LoadingFromServer() {
  stage_ = Stage::LoadingConfig;
  ShowProgress(0);
  const std::string urlConfig = ConstantUrl::UrlPath + kFolderConfig + "gameconfig";
  qv::Log::info("urlConfig " + urlConfig);
  auto request = http().get(urlConfig);
  co_await awaitRequest(http(), request);

  // The failure exits follow one pattern: set the stage, show the popup, end this routine. The
  // popup's button then starts a fresh one, so two never run together.
  if (!request->ok()) {
    qv::Log::error(request->error());
    stage_ = Stage::ConfigFailed;
    ShowLoadFailure(request->error());
    co_return;
  }

  // Ordered: bundles are fetched in the file's order.
  auto config = nlohmann::ordered_json::parse(request->text(), nullptr, false);
  // Lower case, because the platform keys under "version_build" are looked up that way.
  const std::string platform = lower(GameUtilities::GetPlatformAssetBundle());
  // A damaged file (cut short on the way, or edited badly on the server) is a failed load
  // too: the player gets the same retry instead of a loading screen that never ends.
  auto bad = [this](const std::string& why) {
    qv::Log::error("gameconfig: " + why);
    stage_ = Stage::BadConfig;
    ShowLoadFailure("gameconfig: " + why);
  };
  // Parsing ran with exceptions off, so broken text also arrives here as a value that is not an
  // object.
  if (!config.is_object()) {
    bad("not a JSON object");
    co_return;
  }
  if (!config.contains("version_build") || !config["version_build"].is_object() ||
      !config["version_build"].contains(platform)) {
    bad("no \"version_build\" entry for " + platform);
    co_return;
  }
  const double requireVersion = ParseVersion(config["version_build"][platform]);
  qv::Log::info("requireVersion " + std::to_string(requireVersion));
  const double appVersion = ParseVersion(nlohmann::ordered_json(AppVersion));
  // An app at exactly the required version passes. With 1.2 installed and 1.3 required, start-up
  // stops here.
  if (appVersion < requireVersion) {
    stage_ = Stage::OutOfDate;
    DataPopUp popup;
    popup.Title = Dialog::NEW_UPDATED_TITLE;
    popup.Info = Dialog::NEW_UPDATED_INFO;
    popup.ColorText = qv::Color::white();
    popup.ButtonText = "Open Store";
    // Closing the popup does not resume start-up, since the routine ends below.
    popup.CanClose = true;
    popup.Callback = [this] { gotoAppStore(); };
    if (PopUpController* popups = PopUpController::Instance()) popups->ShowAlert(popup);
    co_return;
  }

  const auto server = config.value("server", nlohmann::ordered_json());
  // Each contains() comes before its [] because reading a missing key of a const JSON object is
  // undefined. A missing "server" arrives as null and fails the first test.
  if (!server.is_object() || !server.contains("ip") || !server["ip"].is_string() ||
      !server.contains("zone") || !server["zone"].is_string() ||
      !server.contains(IsWebBuild ? "port_web" : "port") ||
      !server[IsWebBuild ? "port_web" : "port"].is_number_integer()) {
    bad("\"server\" lacks \"ip\", \"port\" or \"zone\"");
    co_return;
  }
  const std::string host = server["ip"].get<std::string>();
  const int port = server[IsWebBuild ? "port_web" : "port"].get<int>();
  const std::string zone = server["zone"].get<std::string>();
  if (!config.contains("version")) {
    bad("no \"version\"");
    co_return;
  }
  const nlohmann::ordered_json version = config["version"];
  // The ordered JSON type differs from the plain one, so the data is converted by writing it out
  // and parsing it again.
  GameStatic::GameConfig = config.contains("game_data")
                               ? nlohmann::json::parse(config["game_data"].dump())
                               : nlohmann::json();

  stage_ = Stage::Bundles;
  // Counted afresh on every attempt: a retry after a failed bundle counts only what is still
  // missing.
  countNewAsset = 0;
  std::vector<DataAsset> sorted = getNewAssetDownload(version);
  // Missing bundles come first and cached ones after, each group in the file's order. With A and C
  // cached, the list A, B, C, D becomes B, D, A, C.
  std::stable_sort(sorted.begin(), sorted.end(), [](const DataAsset& a, const DataAsset& b) {
    return !a.HaveCache && b.HaveCache;
  });
  qv::Log::info("SortedList.Count " + std::to_string(sorted.size()));
  // True only when every listed bundle has a hash and none is cached. With five listed and four
  // missing it is false. It is worked out before the loop because fetching fills the cache.
  const bool firstDownload = !sorted.empty() && countNewAsset == static_cast<int>(sorted.size());
  if (firstDownload) AnalyticsController::LogEvent(GameConstant::FIRST_DOWNLOAD_RES);

  // Advances only for counted bundles, so with three missing the status runs from 1/3 to 3/3.
  int i = 1;
  for (const DataAsset& asset : sorted) {
    const std::string url = getUrlPathBundle(asset.NameAsset);
    // A bundle without a hash for this platform is fetched but not counted, so it shows no
    // count either (it would read past the total).
    if (countNewAsset < 1 || asset.HaveCache || asset.ServerHash.empty()) {
      ShowStatus("");
      qv::Log::info("Bundle " + asset.NameAsset +
                    (asset.HaveCache ? " from the cache" : " without a hash"));
    } else {
      const std::string status =
          Dialog::DOWNLOADING + " " + std::to_string(i) + "/" + std::to_string(countNewAsset);
      ShowStatus(status);
      qv::Log::info("Bundle " + asset.NameAsset + " " + status);
      ++i;
      if (!asset.ServerHash.empty()) cache().removeOtherVersions(asset.NameAsset, asset.ServerHash);
    }
    // Cached bundles go through fetch as well, since its result is what gets registered below.
    auto fetch = cache().fetch(http(), url, asset.NameAsset, asset.ServerHash);
    while (!fetch->done()) {
      http().poll();
      if (fetch->done()) break;
      ShowProgress(asset.HaveCache ? 0.0f : fetch->progress());
      co_await qv::NextFrame{};
    }
    if (!fetch->result()) {
      // Unreachable, cut short or not matching its hash: never used and never cached (the
      // cache checks the bytes before keeping them). The game cannot go on without its art.
      qv::Log::error("bundle " + asset.NameAsset + " not loaded: " + fetch->result().error());
      stage_ = Stage::BadBundle;
      ShowLoadFailure("bundle " + asset.NameAsset + ": " + fetch->result().error());
      co_return;
    }
    AddAssetBundle(asset.NameAsset, *fetch->result());
    // Stored only after the bundle has loaded, so a failed fetch leaves the earlier hash. Saving
    // inside the loop keeps finished bundles on record if the app closes midway.
    if (qv::KeyValueStore* store = prefs()) {
      store->setString(GameUtilities::GetPlayerRef(getCacheAsset(asset.NameAsset)),
                       asset.ServerHash);
      store->save();
    }
    if (!asset.HaveCache) ShowProgress(1);
    // Gives up a frame after each bundle, so the screen can update even when a fetch is done at
    // once.
    co_await qv::NextFrame{};
  }

  stage_ = Stage::DataFiles;
  // The order must match the parsers array further down, because both are indexed by the same
  // number.
  const char* files[] = {"mapconfig", "bossconfig", "monsterconfig", "skillconfig"};
  std::string texts[4];
  // All four texts are downloaded before the first is parsed, so a failed download leaves the
  // game's tables untouched.
  for (int f = 0; f < 4; ++f) {
    auto data = http().get(ConstantUrl::UrlPath + kFolderConfig + files[f]);
    co_await awaitRequest(http(), data);
    if (!data->ok()) {
      qv::Log::error(std::string("configs/") + files[f] + ": " + data->error());
      stage_ = Stage::BadDataFile;
      ShowLoadFailure(std::string("configs/") + files[f] + ": " + data->error());
      co_return;
    }
    texts[f] = data->text();
  }

  // GameTexts::Get compares this pointer on each lookup and reads its lines again when it changes.
  // Without a "main" bundle it is null, and start-up still goes on.
  MainAssetBundle = GetAssetBundleByKey(kMainBundle);
  auto materials = GetAssetBundleByKey(kMaterialAndShaderBundle);
  if (materials) {
    // Loaded whole so later objects find their materials resident.
    auto all = materials->loadAll();
    if (!all) qv::Log::warning("materialandshader: " + all.error());
  }
  qv::Log::info(std::string("MainAssetBundle ") + (MainAssetBundle ? kMainBundle : "null"));
  qv::Log::info(std::string("assetBundleMaterialAndShader ") +
                (materials ? kMaterialAndShaderBundle : "null"));

  using Parser = void (*)(const nlohmann::json&);
  // Entry f parses files[f]; a new data file needs an entry in both arrays and a higher count in
  // both loops and in texts.
  const Parser parsers[] = {&GameUtilities::ParseToConfigMap, &GameUtilities::ParseToConfigBoss,
                            &GameUtilities::ParseToConfigMonster,
                            &GameUtilities::ParseToConfigSkill};
  for (int f = 0; f < 4; ++f) {
    auto list = nlohmann::json::parse(texts[f], nullptr, false);
    if (!list.is_array()) {
      const std::string why = std::string("configs/") + files[f] + " is not a JSON list";
      qv::Log::error(why);
      stage_ = Stage::BadDataFile;
      ShowLoadFailure(why);
      co_return;
    }
    parsers[f](list);
  }

  if (firstDownload) AnalyticsController::LogEvent(GameConstant::FIRST_DOWNLOAD_RES_COMPLETE);

  stage_ = Stage::Connecting;
  ShowStatus(Dialog::CONNECTING);
  GameServerClient* client = GameServerClient::Instance();
  if (!client) {
    qv::Log::error("no game server client");
    co_return;
  }
  // Set before connecting, so the handler is in place whenever the login succeeds.
  client->HandleConnectSuccess = [this] { ConnectServerSuccess(); };
  client->ConnectServer(host, port, zone, GetDataConfig);
}

void MainGameController::ShowLoadFailure(const std::string& error) {
  DataPopUp popup;
  popup.Title = Dialog::CONNECTION_ERROR_TITLE;
  popup.Info = Dialog::CONNECTION_ERROR_INFO;
  popup.ColorText = qv::Color::white();
  popup.ButtonText = "Try again";
  // The button is the way on, because the game cannot continue without the load.
  popup.CanClose = false;
  // The popup can outlive the controller, so the button holds a checked reference and does nothing
  // once the controller is gone.
  popup.Callback = [self = qv::ObjRef<MainGameController>(this)] {
    MainGameController* main = self.get();
    if (!main) return;
    if (PopUpController* popups = PopUpController::Instance()) popups->HidePopUp();
    main->ShowStatus(Dialog::RETRY);
    // Starts over from the configuration, so a file corrected on the server in the meantime is
    // picked up.
    main->startRoutine(main->LoadingFromServer());
  };
  if (PopUpController* popups = PopUpController::Instance()) {
    popups->ShowAlert(popup);
  } else {
    qv::Log::warning("no alert layer for: " + popup.Title);
  }
  AnalyticsController::LogEvent(GameConstant::CONNECTION_HOST_ERROR, {"error", error});
}

void MainGameController::ConnectServerSuccess() {
  GameServerClient* client = GameServerClient::Instance();
  // Login can finish before the configuration answers have arrived. If they were asked for and
  // fewer than four are counted, the game waits for the rest.
  if (GetDataConfig && client && client->CountConfig < 4) {
    startRoutine(WaitConfigThenStart());
    return;
  }
  StartGame();
}

qv::Routine MainGameController::WaitConfigThenStart() {
  co_await qv::WaitUntil([] {
    GameServerClient* client = GameServerClient::Instance();
    // A client that has gone away also ends the wait, which otherwise could never finish.
    return !client || client->CountConfig >= 4;
  });
  StartGame();
}

void MainGameController::StartGame() {
  stage_ = Stage::LoggedIn;
  qv::Log::info("Logged in: open " + GameConstant::SCENE_HOME);
  ShowStatus("");
  if (SceneController* scenes = SceneController::Instance()) scenes->InitStartGame();
  ShowTimerPower();
}

void MainGameController::ShowTimerPower() {
  // The kept handle stops a second call from running two power timers at once.
  if (powerRoutine_) return;
  powerRoutine_ = startRoutine(UserInfo::RunPowerRegeneration([this](const UserInfo::PowerStep& s) {
    TextTimerPower = s.timerText;
    // The timer text is refreshed on every step, but the server hears only of steps that gained a
    // point.
    if (!s.gainedPoint) return;
    if (GameServerClient* client = GameServerClient::Instance())
      client->HandleClientRequest(ServerCommand::UPDATE_POWER_BY_TIMER);
  }));
}

void MainGameController::gotoAppStore() {
  const std::string platform = lower(GameUtilities::GetPlatformAssetBundle());
  // Every platform other than "ios" uses the Android address.
  const std::string& url = platform == "ios" ? StoreUrlIos : StoreUrlAndroid;
  if (url.empty()) {
    qv::Log::warning("no store page set for " + platform);
    return;
  }
  std::string error;
  qv::Platform* p = qv::Platform::current();
  if (!p || !p->openUrl(url, &error)) qv::Log::warning("store page " + url + ": " + error);
}

void MainGameController::OnEditNodeCampaign(int32_t node) {
  qv::Log::info("OnEditNodeCampaign");
  if (canvasEditor) {
    // Hides panels left open earlier before the editor comes up for the new node.
    for (int c = 0; c < canvasEditor->childCount(); ++c)
      canvasEditor->child(c)->setActive(false);
  }
  if (EditNode) EditNode(node, 1);
  // A supplied opener takes precedence; the canvas is shown directly only when there is none.
  if (ShowEditorGUI) {
    ShowEditorGUI();
  } else if (canvasEditor) {
    canvasEditor->setActive(true);
  }
}

void MainGameController::OnApplicationPause(bool pause) {
  qv::Log::info("OnApplicationPause " + std::string(pause ? "True" : "False"));
}

const char* MainGameController::StageName(Stage stage) {
  switch (stage) {
    case Stage::Idle:
      return "idle";
    case Stage::LoadingConfig:
      return "loading the configuration";
    case Stage::ConfigFailed:
      return "configuration unreachable";
    case Stage::OutOfDate:
      return "out of date";
    case Stage::BadConfig:
      return "bad configuration";
    case Stage::Bundles:
      return "fetching bundles";
    case Stage::DataFiles:
      return "fetching data files";
    case Stage::BadDataFile:
      return "bad data file";
    case Stage::BadBundle:
      return "bad bundle";
    case Stage::Connecting:
      return "connecting";
    case Stage::LoggedIn:
      return "logged in";
  }
  return "?";
}

// Tells whether start-up is still moving by itself. Stages that wait for the player, such as a
// failed load or an outdated app, count as not starting up.
bool MainGameController::IsStartingUp() const {
  switch (stage_) {
    case Stage::Idle:
    case Stage::LoadingConfig:
    case Stage::Bundles:
    case Stage::DataFiles:
    case Stage::Connecting:
      return true;
    case Stage::LoggedIn:
      // After login the home scene still has to load, so start-up counts as running until that
      // scene is the active one.
      return engine() && engine()->scenes().activeScene().name() != GameConstant::SCENE_HOME;
    default:
      return false;
  }
}
