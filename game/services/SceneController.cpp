/*
 * Moves the game between scenes behind a loading screen and keeps that screen's bar, status and
 * memory lines up to date. LoadScene starts the loadScense routine, which passes through the empty
 * scene, loads the target without activating it, fetches its bundle if MainGameController does not
 * hold one, and then lets it activate. The listener added in awake picks up from there:
 * onSceneLoaded runs the pending callback and hides the screen. The HTTP client and bundle cache
 * are made on first use unless SetBundleSource supplied them.
 */
#include "game/services/SceneController.h"

#include <algorithm>
#include <cctype>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/assets/BundleCache.h"
#include "engine/assets/HttpClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/ConstantUrl.h"
#include "game/services/MainGameController.h"
#include "game/services/VersionAsset.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameUtilities.h"

namespace {

constexpr float kHeldProgress = 0.9f;

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// Heap bytes the program has in use.
long long memoryInUse() {
#if defined(__GLIBC__)
  // mallinfo2 reports sizes as size_t; the older mallinfo uses int, which overflows on heaps past
  // 2 GB.
  return static_cast<long long>(mallinfo2().uordblks);
#else
  // Without glibc there is no figure to read, so the memory line shows 0.
  return 0;
#endif
}

qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

qv::Text* makeText(qv::GameObject* parent, const std::string& name, qv::Vec2 anchor, qv::Vec2 size,
                   qv::Vec2 position, float fontSize) {
  qv::GameObject* object = qv::GameObject::create(name, &parent->transform());
  auto* text = object->addComponent<qv::Text>();
  rectOf(object)->setFixed(anchor, size, position);
  text->fontSize = fontSize;
  text->align = qv::Text::Align::Center;
  text->valign = qv::Text::VAlign::Middle;
  text->color = qv::Color::white();
  return text;
}

}  // namespace

SceneController* SceneController::Create(std::shared_ptr<qv::HttpClient> http,
                                         std::shared_ptr<qv::BundleCache> cache) {
  qv::GameObject* root = qv::GameObject::create("SceneController");
  // Values go in before awake runs (the bar's width is read there).
  root->setActive(false);
  auto* controller = root->addComponent<SceneController>();
  controller->SetBundleSource(std::move(http), std::move(cache));

  qv::GameObject* screen = qv::GameObject::create("LoadingScreen", &root->transform());
  auto* canvas = screen->addComponent<qv::Canvas>();
  canvas->sortingOrder = kLoadingSortingOrder;
  controller->canvasGroup = screen->addComponent<qv::CanvasGroup>();
  rectOf(screen)->setStretch();

  qv::GameObject* backdrop = qv::GameObject::create("Backdrop", &screen->transform());
  auto* backdropImage = backdrop->addComponent<qv::Image>();
  backdropImage->color = qv::Color{0.05f, 0.06f, 0.1f, 1.0f};
  rectOf(backdrop)->setStretch();

  // The frame and the fill share this size, so the width awake reads from the fill is also the
  // bar's width.
  const qv::Vec2 barSize{1100, 36};
  qv::GameObject* container = qv::GameObject::create("Bar", &screen->transform());
  auto* frame = container->addComponent<qv::Image>();
  frame->color = qv::Color{0.18f, 0.2f, 0.26f, 1.0f};
  rectOf(container)->setFixed({0.5f, 0.18f}, barSize);
  // The track must stay between the bar and the fill, because showBarContainer finds the container
  // by going up two parents from the fill.
  qv::GameObject* track = qv::GameObject::create("Track", &container->transform());
  rectOf(track)->setStretch();
  qv::GameObject* fill = qv::GameObject::create("Fill", &track->transform());
  auto* fillImage = fill->addComponent<qv::Image>();
  fillImage->color = qv::Color{0.35f, 0.8f, 0.4f, 1.0f};
  // Only the part of the sliding fill that is inside the bar is drawn.
  fillImage->type = qv::Image::Type::Filled;
  fillImage->fillMethod = qv::Image::FillMethod::Horizontal;
  // The fill slides in from the left, so the part of it inside the bar is its right end, and the
  // filling has to start from that side.
  fillImage->fillOrigin = 1;
  rectOf(fill)->setFixed({0.5f, 0.5f}, barSize);
  controller->rawImageSlider = fillImage;

  controller->txtStatus = makeText(screen, "Status", {0.5f, 0.18f}, {1400, 60}, {0, -60}, 36);
  controller->textMemory = makeText(screen, "Memory", {0.95f, 0.03f}, {200, 40}, {0, 0}, 28);
  controller->textMemory->align = qv::Text::Align::Right;

  // Activating the root lets awake run with rawImageSlider already set. The screen is then hidden
  // on its own, leaving the controller active to run routines.
  root->setActive(true);
  screen->setActive(false);
  return controller;
}

void SceneController::awake() {
  qv::Singleton<SceneController>::awake();
  if (rawImageSlider) {
    auto* rect = rawImageSlider->gameObject()->getComponent<qv::RectTransform>();
    if (rect) deltaWidthBar = rect->sizeDelta.x;
  }
  // The listener captures this, so its id is kept for onDestroy to remove it before the controller
  // goes away.
  sceneLoadedListener_ = qv::SceneManager::current().addSceneLoadedListener(
      [this](qv::Scene& s) { onSceneLoaded(s); });
}

void SceneController::onDestroy() {
  if (sceneLoadedListener_ && engine())
    engine()->scenes().removeSceneLoadedListener(sceneLoadedListener_);
  sceneLoadedListener_ = 0;
}

void SceneController::update() {
  // Whole millions of bytes, rounded down: 153,900,000 bytes shows as 153.
  if (textMemory) textMemory->setText(std::to_string(memoryInUse() / 1000000));
}

// A null argument is allowed: http() or cache() then makes its own on the next use.
void SceneController::SetBundleSource(std::shared_ptr<qv::HttpClient> http,
                                      std::shared_ptr<qv::BundleCache> cache) {
  http_ = std::move(http);
  cache_ = std::move(cache);
}

qv::HttpClient& SceneController::http() {
  if (!http_) http_ = std::make_shared<qv::HttpClient>();
  return *http_;
}

qv::BundleCache& SceneController::cache() {
  if (!cache_) {
    qv::Platform* platform = qv::Platform::current();
    // The platform's folder is preferred; DataFolder::resolve covers the case where no platform is
    // set up.
    auto folder = platform ? platform->dataFolder() : qv::DataFolder::resolve();
    cache_ = std::make_shared<qv::BundleCache>((folder / "bundles").string());
  }
  return *cache_;
}

qv::GameObject* SceneController::LoadingScreen() const {
  return canvasGroup ? canvasGroup->gameObject() : nullptr;
}

// The screen is activated here, but HideLoading also left its alpha at 0; loadScense sets that
// back to 1.
void SceneController::LoadScene(const std::string& name) {
  if (qv::GameObject* screen = LoadingScreen()) screen->setActive(true);
  startRoutine(loadScense(name, true));
}

void SceneController::InitStartGame() {
  // std::exchange empties OpenAfterLogin before it is called, so it runs once even if it leads
  // back into this method. With nothing set, or on false, the home scene loads.
  if (auto open = std::exchange(OpenAfterLogin, nullptr); open && open()) return;
  LoadScene(GameConstant::SCENE_HOME);
}

void SceneController::ShowTextStatus(const std::string& status) {
  if (txtStatus) txtStatus->setText(status);
}

// Slides the fill by its missing share of the width. At width 1100 and progress 0.5, x is 550 -
// 1100 = -550 and fillAmount is 1 - 550 / 1100 = 0.5. The cap at 0 keeps the fill from sliding out
// on the right when progress exceeds 1.
void SceneController::ShowLoadProgress(float progress) {
  if (!rawImageSlider) return;
  const float x = std::min(deltaWidthBar * progress - deltaWidthBar, 0.0f);
  auto& t = rawImageSlider->transform();
  const qv::Vec3 p = t.localPosition();
  t.setLocalPosition({x, 0.0f, p.z});
  // A filled image stands in for a clipping mask: only the part inside the bar is drawn.
  auto* image = dynamic_cast<qv::Image*>(rawImageSlider);
  // For a RawImage the cast gives null and the fill only slides. The width check avoids dividing
  // by zero when awake found no width.
  if (image && image->type == qv::Image::Type::Filled && deltaWidthBar > 0)
    image->fillAmount = clamp01(1.0f + x / deltaWidthBar);
}

void SceneController::showBarContainer(bool show) {
  if (!rawImageSlider) return;
  qv::GameObject* parent = rawImageSlider->gameObject()->parent();
  qv::GameObject* container = parent ? parent->parent() : nullptr;
  if (container) container->setActive(show);
}

// Shows the screen for a wait without measurable progress: the bar is hidden and the old status
// cleared. The bar stays hidden until loadScense shows it again.
void SceneController::ShowLoading() {
  showBarContainer(false);
  ShowTextStatus("");
  if (canvasGroup) canvasGroup->alpha = 1.0f;
  if (qv::GameObject* screen = LoadingScreen()) screen->setActive(true);
}

void SceneController::HideLoading() {
  if (canvasGroup) canvasGroup->alpha = 0.0f;
  if (qv::GameObject* screen = LoadingScreen()) screen->setActive(false);
}

void SceneController::OnLoadSceneComplete() {
  qv::Log::info("onLoadSceneComplete ");
  HideLoading();
}

// Holds one callback at a time; a later call replaces an earlier one that has not run. It belongs
// to the next scene that onSceneLoaded does not skip, whatever that scene's name.
void SceneController::SetCallBackLoadScene(std::function<void()> callback) {
  CallbackLoadScene = std::move(callback);
}

std::string SceneController::getAssetByScene(const std::string& sceneName) {
  std::string lower = sceneName;
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The campaign battle's scene ships as the shared battle bundle.
  if (lower == "campaignscene") lower = "gameplayscene";
  // No slash is added after UrlPath, so it has to end with its own. The lower-case bundle name is
  // the last part, which loadScense relies on to cut it out again.
  std::string url = ConstantUrl::UrlPath + "AssetBundlesExport/" +
                    GameUtilities::GetPlatformAssetBundle() + "/" + lower;
  qv::Log::info("Load Asset Path: " + url);
  return url;
}

// The version goes to the cache as part of the fetch. Only the home scene has its own number; the
// others use 0.
int SceneController::getVersionBySceneName(const std::string& sceneName) {
  return sceneName == GameConstant::SCENE_HOME ? VersionAsset::AssetHome : 0;
}

// The name is taken by value because the routine outlives the call: a reference parameter would
// dangle once the caller's string is gone after the first co_await.
qv::Routine SceneController::loadScense(std::string name, bool showLoading) {
  if (showLoading && canvasGroup) canvasGroup->alpha = 1.0f;
  showBarContainer(true);
  ShowLoadProgress(0.0f);

  auto& scenes = engine()->scenes();
  auto empty = scenes.loadSceneAsync(GameConstant::SCENE_EMPTY);
  empty->allowSceneActivation = true;
  while (!empty->isDone())
    co_await qv::NextFrame{};

  qv::Log::info("Load scene " + name);
  auto load = scenes.loadSceneAsync(name);
  // Holding activation back keeps the new scene from opening before its bundle has been fetched.
  load->allowSceneActivation = false;
  while (!load->isDone()) {
    // Loading takes the first half of the bar: the held value 0.9 shows as 0.45, and the step
    // after the loop brings it to 0.5.
    ShowLoadProgress(clamp01(load->progress() * 0.5f));
    // A held-back load waits at 0.9 for activation (compared with a little slack: the
    // engine's steps add up in floats).
    if (load->progress() >= kHeldProgress - 1e-4f) break;
    co_await qv::NextFrame{};
  }

  ShowLoadProgress(0.5f);
  co_await qv::NextFrame{};

  MainGameController* main = MainGameController::Instance();
  // Bundles are looked up by scene name, not bundle name, so two scenes that share a bundle each
  // get their own entry.
  if (!main || !main->GetAssetBundleByKey(name)) {
    std::string url = getAssetByScene(name);
    std::string bundleName = url.substr(url.rfind('/') + 1);
    auto fetch =
        cache().fetch(http(), url, bundleName, std::to_string(getVersionBySceneName(name)));
    while (!fetch->done()) {
      // The client is polled here each frame so that the transfer moves on while the routine
      // waits.
      http().poll();
      ShowLoadProgress(0.5f + clamp01(2.0f * fetch->progress()));
      co_await qv::NextFrame{};
    }
    const auto& result = fetch->result();
    if (!result) {
      // The scene still opens; the next load of it tries again.
      qv::Log::warning("scene bundle " + bundleName + ": " + result.error());
    } else if ((main = MainGameController::Instance())) {
      main->AddAssetBundle(name, *result);
    }
  }

  ShowLoadProgress(1.0f);
  // One more frame lets the full bar be drawn before activation starts.
  co_await qv::NextFrame{};

  qv::Log::info("load scene complete " + name);
  load->allowSceneActivation = true;
}

void SceneController::onSceneLoaded(qv::Scene& scene) {
  const std::string& name = scene.name();
  // Each load passes through the empty scene, and reacting to it would use up the callback and
  // hide the screen before the target is there.
  if (name == GameConstant::SCENE_EMPTY || name == GameConstant::SCENE_INIT) return;
  if (CallbackLoadScene) {
    auto callback = std::move(CallbackLoadScene);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly. Doing this
    // before the call lets the callback set a new one for the next load.
    CallbackLoadScene = nullptr;
    callback();
  }
  // The campaign battle hides the loading screen itself once its board is up.
  if (name != GameConstant::SCENE_CAMPAIGN) OnLoadSceneComplete();
}
