#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qv {
class BundleCache;
class HttpClient;
class Scene;
class SceneManager;
}  // namespace qv

// The start scene: makes the long-lived controllers (start-up, scenes, game server, sound,
// advertising, analytics, the alert popup) once and keeps them across scene changes.
class InitScene {
 public:
  InitScene() = delete;

  struct Settings {
    // Base address of the content server; "/" is added when missing. Empty: loopback.
    std::string urlPath;
    // Shared by start-up and the scene loader; null: made here (cache in the data folder).
    std::shared_ptr<qv::HttpClient> http;
    std::shared_ptr<qv::BundleCache> cache;
    // Whether the node editor's entry points are offered; players' builds switch them off.
    bool showEditor = true;
    // Builds the node editor once the start-up controller exists (the app supplies it; the
    // editor sits above the screens). Empty: no editor.
    std::function<void()> buildEditor;
  };

  // The content server used when no address is given.
  static inline const std::string kDefaultUrlPath = "http://127.0.0.1:8080/";

  // Registers "InitScene", and "EmptyScene" and a plain "HomeScene" when none is registered yet.
  static void Register(qv::SceneManager& scenes, Settings settings);
  // The scene's set-up: each controller not alive yet is made at the scene's root.
  static void Build(qv::Scene& scene, const Settings& settings);
  // `url` with a trailing "/" (kDefaultUrlPath when empty).
  static std::string NormalizeUrl(const std::string& url);
};
