#pragma once

namespace qv {
class AssetLibrary;
class ComponentRegistry;
class Renderer;
}  // namespace qv

// Every component the game's object templates and scene descriptions can name: the engine's own
// (their sprites, skeletons and textures looked up in an asset library) and the game's, with the
// fields the content sets. Also keeps the run's asset library filled from the content bundles.
class GameComponents {
 public:
  GameComponents() = delete;

  // The library must outlive the registry's use (the engine's setters look names up in it).
  static void RegisterGameComponents(qv::ComponentRegistry& registry,
                                     const qv::AssetLibrary& library);

  // Where the run's pictures go and what decodes them; null clears. The app sets it once, before
  // any scene is built.
  static void SetContent(qv::AssetLibrary* library, qv::Renderer* renderer);
  // Loads the built-in resource folder (ResourceLoader's, once) and every bundle in the start-up
  // controller's registry not loaded yet; a bundle that does not load is logged and skipped. The
  // library, or null when none is set.
  static qv::AssetLibrary* LoadContent();
};
