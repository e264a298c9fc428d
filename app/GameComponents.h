#pragma once

namespace qv {
class AssetLibrary;
class ComponentRegistry;
class Renderer;
}  // namespace qv

// Every component the game's object templates and scene descriptions can name: the engine's own
// (their sprites, skeletons and textures looked up in an asset library) and the game's, with the
// fields the content sets. Registration is done here, in the app, because it names the
// components of every folder of the game.
class GameComponents {
 public:
  GameComponents() = delete;

  // The library must outlive the registry's use (the engine's setters look names up in it).
  static void RegisterGameComponents(qv::ComponentRegistry& registry,
                                     const qv::AssetLibrary& library);

  // The run's asset library and its renderer (GameContent::SetContent); null clears. Set it once,
  // before any scene is built.
  static void SetContent(qv::AssetLibrary* library, qv::Renderer* renderer);
};
