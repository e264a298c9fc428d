#include "game/services/InitScene.h"

#include "engine/assets/BundleCache.h"
#include "engine/assets/HttpClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/ConstantUrl.h"
#include "game/services/GameServerClient.h"
#include "game/services/LongLivedServices.h"
#include "game/services/MainGameController.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameConstant.h"

namespace {

// Reuses a rect the object already has and adds one otherwise, so callers need not know which
// components bring their own.
qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

void addText(qv::GameObject* parent, const std::string& text, float y, float fontSize) {
  qv::GameObject* object = qv::GameObject::create("Text", &parent->transform());
  auto* label = object->addComponent<qv::Text>();
  rectOf(object)->setFixed({0.5f, y}, {1400, fontSize * 1.6f});
  label->fontSize = fontSize;
  label->align = qv::Text::Align::Center;
  label->valign = qv::Text::VAlign::Middle;
  label->color = qv::Color::white();
  label->setText(text);
}

// A plain screen saying who is logged in.
void BuildHomePlaceholder() {
  qv::GameObject* screen = qv::GameObject::create("HomePlaceholder");
  screen->addComponent<qv::Canvas>();
  rectOf(screen)->setStretch();
  qv::GameObject* backdrop = qv::GameObject::create("Backdrop", &screen->transform());
  backdrop->addComponent<qv::Image>()->color = qv::Color{0.1f, 0.16f, 0.28f, 1.0f};
  rectOf(backdrop)->setStretch();
  addText(screen, "Home", 0.62f, 96);
  addText(screen,
          "Node " + std::to_string(UserInfo::Node) + "   Gold " + std::to_string(UserInfo::Gold) +
              "   Power " + UserInfo::GetStringPower(),
          0.5f, 48);
  qv::Log::info("HomeScene open (placeholder): node " + std::to_string(UserInfo::Node));
}

}  // namespace

// The slash matters because folder names are joined straight onto the address: "host/data" becomes
// "host/data/", and an address that ends in "/" is returned as it is.
std::string InitScene::NormalizeUrl(const std::string& url) {
  if (url.empty()) return kDefaultUrlPath;
  return url.back() == '/' ? url : url + "/";
}

void InitScene::Register(qv::SceneManager& scenes, Settings settings) {
  if (!settings.http) settings.http = std::make_shared<qv::HttpClient>();
  if (!settings.cache) {
    qv::Platform* platform = qv::Platform::current();
    // Without a running platform the data folder is resolved directly, so the cache still gets a
    // place.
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
    scenes.registerScene(GameConstant::SCENE_HOME, [](qv::Scene&) { BuildHomePlaceholder(); });
  }
}

void InitScene::Build(qv::Scene& /*scene*/, const Settings& settings) {
  // Set before any controller is made, because the start-up controller loads nothing when it
  // starts with an empty address.
  ConstantUrl::UrlPath = NormalizeUrl(settings.urlPath);
  // The start-up controller is made first so it shares the download client and cache; it
  // begins on its first frame, when the others below exist.
  if (!MainGameController::Instance()) {
    MainGameController::Create(settings.http, settings.cache);
    MainGameController::Instance()->ShowEditor = settings.showEditor;
    // Runs only along with a new start-up controller, so entering the scene again does not build a
    // second editor.
    if (settings.buildEditor) settings.buildEditor();
  }
  // The start-up controller exists by now, so this call keeps it and adds the remaining services.
  LongLivedServices::Create(settings.http, settings.cache);
  if (!GameServerClient::Instance()) GameServerClient::Create();
  if (!SoundController::Instance()) SoundController::Create();
}
