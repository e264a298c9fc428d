#include "game/services/InitScene.h"

#include "engine/assets/BundleCache.h"
#include "engine/assets/HttpClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "game/screens/PopUpController.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/ConstantUrl.h"
#include "game/services/GameServerClient.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/services/SoundController.h"
#include "game/shared/GameConstant.h"

std::string InitScene::NormalizeUrl(const std::string& url) {
  if (url.empty()) return kDefaultUrlPath;
  return url.back() == '/' ? url : url + "/";
}

void InitScene::Register(qv::SceneManager& scenes, Settings settings) {
  if (!settings.http) settings.http = std::make_shared<qv::HttpClient>();
  if (!settings.cache) {
    qv::Platform* platform = qv::Platform::current();
    auto folder = platform ? platform->dataFolder() : qv::DataFolder::resolve();
    settings.cache = std::make_shared<qv::BundleCache>((folder / "bundles").string());
  }
  scenes.registerScene(GameConstant::SCENE_INIT,
                       [settings](qv::Scene& scene) { Build(scene, settings); });
  // Nothing in it: the old scene is released before the next one loads.
  if (!scenes.hasScene(GameConstant::SCENE_EMPTY))
    scenes.registerScene(GameConstant::SCENE_EMPTY, [](qv::Scene&) {});
  // Stands in until the home screen is built, so start-up can finish.
  if (!scenes.hasScene(GameConstant::SCENE_HOME)) {
    scenes.registerScene(GameConstant::SCENE_HOME, [](qv::Scene&) {
      qv::GameObject::create("HomePlaceholder");
      qv::Log::info("HomeScene open (placeholder)");
    });
  }
}

void InitScene::Build(qv::Scene& /*scene*/, const Settings& settings) {
  ConstantUrl::UrlPath = NormalizeUrl(settings.urlPath);
  // Order matters: the alert and the scene loader exist before start-up shows anything, and
  // the game server client before start-up connects (start-up begins on its first frame).
  if (!PopUpController::Instance()) PopUpController::Create();
  if (!SceneController::Instance()) SceneController::Create(settings.http, settings.cache);
  if (!GameServerClient::Instance()) GameServerClient::Create();
  if (!SoundController::Instance()) SoundController::Create();
  if (!AdvertisingController::Instance()) AdvertisingController::Create();
  if (!AnalyticsController::Instance()) AnalyticsController::Create();
  if (!MainGameController::Instance()) MainGameController::Create(settings.http, settings.cache);
}
