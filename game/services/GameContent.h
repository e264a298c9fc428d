#pragma once

namespace qv {
class AssetLibrary;
class Renderer;
}  // namespace qv

// The run's asset library, kept filled from the built-in resource folder and the content
// bundles the start-up controller has fetched. The app sets it up once (GameComponents in app/);
// battles and screens ask it for the pictures, skeletons and templates of the content.
class GameContent {
 public:
  GameContent() = delete;

  // Where the run's pictures go and what decodes them; null clears. The app sets it once, before
  // any scene is built.
  static void SetContent(qv::AssetLibrary* library, qv::Renderer* renderer);
  // Loads the built-in resource folder (ResourceLoader's, once) and every bundle in the start-up
  // controller's registry not loaded yet; a bundle that does not load is logged and skipped. The
  // library, or null when none is set.
  static qv::AssetLibrary* LoadContent();
};
