#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

namespace qv {
class BundleCache;
class CanvasGroup;
class HttpClient;
class Graphic;
class Scene;
class Text;
}  // namespace qv

// The tab the home screen opens on.
enum class TabMenuHome { Monsters = 0, Campaign = 1 };

// Switches scenes behind the loading screen, always through "EmptyScene" so the old scene is
// released first, and fetches a scene's content bundle (versioned cache) the first time the
// scene is used. Lives in "InitScene" and is kept for the run.
//
// The loading screen is its own object (canvasGroup's), not the controller's, so hiding it never
// stops the loading routine.
class SceneController : public qv::Singleton<SceneController> {
 public:
  // Makes the controller with a loading screen (dark backdrop, sliding bar, status and memory
  // lines) at the active scene's root. `http` and `cache` are where scene bundles come from;
  // null: the controller makes its own (cache in the platform's data folder).
  static SceneController* Create(std::shared_ptr<qv::HttpClient> http = nullptr,
                                 std::shared_ptr<qv::BundleCache> cache = nullptr);

  void LoadScene(const std::string& name);
  void InitStartGame();
  void ShowTextStatus(const std::string& status);
  void ShowLoadProgress(float progress);
  void ShowLoading();
  void HideLoading();
  void OnLoadSceneComplete();
  void SetCallBackLoadScene(std::function<void()> callback);
  // Address of a scene's bundle on the content server.
  std::string getAssetByScene(const std::string& sceneName);
  int getVersionBySceneName(const std::string& sceneName);

  void SetBundleSource(std::shared_ptr<qv::HttpClient> http,
                       std::shared_ptr<qv::BundleCache> cache);
  qv::GameObject* LoadingScreen() const;

  qv::Text* txtStatus = nullptr;
  // The bar's fill (an Image or a RawImage); its parent's parent is the bar's container.
  qv::Graphic* rawImageSlider = nullptr;
  qv::Text* textMemory = nullptr;
  qv::CanvasGroup* canvasGroup = nullptr;
  float deltaWidthBar = 0;
  std::function<void()> CallbackLoadScene;
  static inline TabMenuHome EnumTabMenuHome = TabMenuHome::Campaign;
  // Run once by InitStartGame instead of opening the home scene; when it returns false the home
  // scene opens after all (a battle named on the command line that cannot be opened).
  static inline std::function<bool()> OpenAfterLogin;

  static constexpr int kLoadingSortingOrder = 1000;

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  qv::Routine loadScense(std::string name, bool showLoading);
  void onSceneLoaded(qv::Scene& scene);
  void showBarContainer(bool show);
  qv::HttpClient& http();
  qv::BundleCache& cache();

  int sceneLoadedListener_ = 0;
  std::shared_ptr<qv::HttpClient> http_;
  std::shared_ptr<qv::BundleCache> cache_;
};
