#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Scene.h"

namespace qv {

class Engine;
class GameObject;
class Object;
class Transform;

// Result of a scene load request: ok, or an error text (already logged).
struct SceneLoadResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Scenes of one engine and every game object in them.
//
// Scenes are made by builders registered by name (a builder receives the new, empty scene,
// which is active while it runs, and creates its objects). Loading is single mode: the active
// scene's objects are destroyed (onDisable / onDestroy run), except objects kept with
// dontDestroyOnLoad, which live in the persistent scene "DontDestroyOnLoad"; then the builder
// runs, the new scene becomes active and the scene-loaded listeners are called with it.
//
// loadScene called outside a frame (test set-up, start of the app) loads at once; called during
// a frame it loads at that frame's end-of-frame step. An unknown name is an error value, logged,
// and nothing changes.
//
// At start the active scene is an empty scene named "Untitled".
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  using LoadedListener = std::function<void(Scene&)>;
  static constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";
  // Frames an async load spends between 0 and 0.9 (progress 0.3, 0.6, 0.9).
  static constexpr int kAsyncLoadSteps = 3;

  explicit SceneManager(Engine& engine);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The manager of Engine::current().
  static SceneManager& current();

  void registerScene(const std::string& name, Builder builder);
  void unregisterScene(std::string_view name);
  bool hasScene(std::string_view name) const;
  std::vector<std::string> sceneNames() const;

  SceneLoadResult loadScene(std::string_view name);
  // Never null. A refused load returns an operation that is done with ok() false.
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);

  Scene& activeScene() const { return *active_; }
  Scene& persistentScene() const { return *persistent_; }
  // Loaded scene by name, or null.
  Scene* getSceneByName(std::string_view name) const;
  // The active scene and the persistent one.
  std::vector<Scene*> loadedScenes() const;

  // The scene-loaded notification. Returns an id for removeSceneLoadedListener.
  int addSceneLoadedListener(LoadedListener listener);
  void removeSceneLoadedListener(int id);

  // Keeps the object's root (and so the object) alive across scene loads.
  void dontDestroyOnLoad(GameObject* object);

  // Every object (live or waiting for destruction), in creation order.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  Engine& engine() const { return *engine_; }

  // --- engine internals ---
  GameObject* createObject(std::string name, Scene* scene, Transform* parent);
  void scheduleDestroy(Object* object, float delaySeconds);
  // End-of-frame step: due delayed destroys, destruction, pending loads, async steps.
  void endOfFrame();
  // Runs destruction of everything marked, now (hooks included).
  void flushDestroyed();
  // Destroys every object of every scene, hooks included (engine shutdown).
  void destroyAll();

 private:
  struct PendingDestroy;
  struct Listener {
    int id;
    LoadedListener fn;
  };
  Scene* newScene(std::string name, bool persistent);
  void activate(const std::string& name);
  void buildScene(const std::string& name, const Builder& builder);
  void stepAsync();

  Engine* engine_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  std::vector<std::pair<std::string, Builder>> builders_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<PendingDestroy> delayed_;
  std::vector<Object*> marked_;
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
  uint64_t nextSceneHandle_ = 1;
  std::string pendingLoad_;
  bool hasPendingLoad_ = false;
  bool shuttingDown_ = false;
  int activating_ = 0;
  std::vector<std::shared_ptr<AsyncOperation>> asyncOps_;
};

// Keeps an object (or a component's object) alive across scene loads.
void dontDestroyOnLoad(Object* object);

}  // namespace qv
