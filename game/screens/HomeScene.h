#pragma once

#include <memory>

namespace qv {
class Renderer;
class Scene;
class SceneManager;
class SpriteAtlas;
}  // namespace qv

// The home screen built in code: counters, sound button, tab bar, the main view with the
// campaign map (holding the node popup), the roster and the arena lobby, and the event mask.
class HomeScene {
 public:
  struct Settings {
    // Decodes boss pictures; null: icons without pictures.
    qv::Renderer* renderer = nullptr;
    // The main sprite atlas (tabs, sound button, digits, frames); null: plain rectangles.
    std::shared_ptr<qv::SpriteAtlas> mainAtlas;
  };

  // Registers "HomeScene", replacing a stand-in registered earlier.
  static void Register(qv::SceneManager& scenes);
  static void Register(qv::SceneManager& scenes, Settings settings);
  static void Build(qv::Scene& scene, const Settings& settings);
};
