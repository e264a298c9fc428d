#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qv {
class AssetLibrary;
class ComponentRegistry;
class Renderer;
class SpriteAtlas;
class TemplateStore;
struct Sprite;
}  // namespace qv

// The loaded art of the content for the home screen and whoever else needs it. In the app it
// is the run's library and the global registry that GameComponents keeps (every bundle of
// MainGameController and the resource folder, decoded once); without them (tests) it loads its
// own: the resource folder's "Sprites" and "Skeletons", the main bundle and the "boss"
// bundles, with a registry of the engine's, board's and figures' components. Also the main
// bundle's templates. Built on first use and again when the main bundle is replaced.
class HomeArt {
 public:
  HomeArt() = delete;

  // Decodes textures; the app sets it once (tests too). Unset: the running app's; without
  // either nothing is loaded.
  static void SetRenderer(qv::Renderer* renderer);
  static qv::Renderer* GetRenderer();

  // The library; never null (empty without a renderer).
  static std::shared_ptr<const qv::AssetLibrary> Library();
  // Engine, board and figure components, their pictures and skeletons from Library().
  static const qv::ComponentRegistry& Registry();
  // The main bundle's templates ("Hero" + id, "FocusBoss", ...) read with Registry().
  static qv::TemplateStore& Templates();
  // "MainSpriteAtlas" of the main bundle, or null.
  static std::shared_ptr<qv::SpriteAtlas> MainAtlas();

  // A frame of the main atlas, else of the game-play atlas, else a loose texture of that name;
  // null when there is none (one warning per missing name for the whole run).
  static std::shared_ptr<qv::Sprite> Sprite(const std::string& name);

  // The flat middle of the white "mask" picture, for overlays stretched over the screen (its
  // rounded edges would show as a soft band); null when the content lacks it.
  static std::shared_ptr<qv::Sprite> Solid();

  // Pictures for the campaign map, sized in map units (a design pixel each): frames of the main
  // or game-play atlas ("mask" as Solid()) and textures by name; a "boss" bundle's pictures are
  // scaled by the nodes and come at 200 pixels per unit.
  using SpriteLoader =
      std::function<std::shared_ptr<qv::Sprite>(const std::string& bundle, const std::string&)>;
  static SpriteLoader MapSprites();
  // The same picture in map units (a pixel each); null stays null.
  static std::shared_ptr<qv::Sprite> InDesignPixels(const std::shared_ptr<qv::Sprite>& sprite);

  // Logs "missing picture <name>" once per name.
  static void WarnMissing(const std::string& name);
  // Forgets everything loaded; the renderer stays (tests).
  static void Reset();
};
