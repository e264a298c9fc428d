/*
 * Builds the home screen's picture library, component registry and template store on demand and
 * hands out sprites from them. Accessors to loaded art go through ready(), which compares the
 * current renderer and main bundle with those of the last build and calls rebuild() when either
 * differs. A single State holds the loaded art and small caches of derived sprites, which are
 * dropped on a rebuild because they came from the old library. SetRenderer only marks that state
 * stale; the reload waits for the next accessor. Nothing here takes a lock.
 */
#include "game/screens/HomeArt.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "game/battle/BattleFigures.h"
#include "game/board/BoardComponents.h"
#include "game/services/GameContent.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"

namespace {

constexpr float kBundlePicturePixelsPerUnit = 200.0f;
// Loose textures as interface pictures: a pixel per canvas unit, as the atlases have them.
constexpr float kPixelsPerUnit = 100.0f;

// Re-binds shaders of bundle objects on other platforms; this renderer has no shaders, so the
// templates that carry it only need it accepted.
class ShaderRebind : public qv::Component {};

// built, builtFrom and builtWith record what the loaded members were made from. Another input to
// rebuild() would need its own record here and a check in ready().
struct State {
  qv::Renderer* renderer = nullptr;
  // The main bundle the library was built from (compared by address, never dereferenced).
  const qv::ContentBundle* builtFrom = nullptr;
  const qv::Renderer* builtWith = nullptr;
  bool built = false;
  std::shared_ptr<qv::AssetLibrary> library = std::make_shared<qv::AssetLibrary>();
  // Points at the global registry or at ownRegistry, so it has to be set again whenever
  // ownRegistry is replaced.
  const qv::ComponentRegistry* registry = nullptr;
  std::unique_ptr<qv::ComponentRegistry> ownRegistry;
  std::unique_ptr<qv::TemplateStore> templates;
  // Map pictures by name: main pictures in design pixels, boss pictures (null: none).
  std::map<std::string, std::shared_ptr<qv::Sprite>, std::less<>> mapPictures;
  std::map<std::string, std::shared_ptr<qv::Sprite>, std::less<>> bundlePictures;
  std::set<std::string, std::less<>> warned;
  std::shared_ptr<qv::Sprite> solid;
  std::map<std::string, std::shared_ptr<qv::Sprite>, std::less<>> texturePictures;
};

State& state() {
  static State s;
  return s;
}

void report(const char* what, const qv::Status& status) {
  if (!status) qv::Log::warning(std::string("home art: ") + what + ": " + status.error());
}

// The app's own library and registry (GameComponents) when it has set them up, so the
// pictures are decoded once for every screen; else a library and registry of our own.
void rebuild(State& s, const MainGameController* main) {
  // Set even without a renderer: that result stands until one turns up and differs from the null
  // builtWith.
  s.built = true;
  qv::Renderer* renderer = HomeArt::GetRenderer();
  s.builtWith = renderer;
  s.builtFrom = main ? main->MainAssetBundle.get() : nullptr;
  s.mapPictures.clear();
  s.texturePictures.clear();
  s.solid.reset();
  s.bundlePictures.clear();
  s.templates.reset();
  s.ownRegistry.reset();
  // The pointer is wrapped in a shared_ptr that shares an empty owner, so dropping the last copy
  // deletes nothing.
  if (qv::AssetLibrary* shared = GameContent::LoadContent()) {
    // Owned by the app for the whole run.
    s.library = std::shared_ptr<qv::AssetLibrary>(std::shared_ptr<void>(), shared);
    s.registry = &qv::ComponentRegistry::global();
  } else {
    s.library = std::make_shared<qv::AssetLibrary>();
    if (renderer) {
      const qv::ResourceFolder& folder = ResourceLoader::Folder();
      report("resource sprites", s.library->loadFolder(*renderer, folder, "Sprites"));
      report("resource skeletons", s.library->loadFolder(*renderer, folder, "Skeletons"));
      if (main && main->MainAssetBundle) {
        report("main bundle", s.library->loadBundle(*renderer, *main->MainAssetBundle));
      }
      // rfind with position 0 is a prefix test: "boss12" is loaded, "miniboss" is not.
      if (main) {
        for (const auto& [key, bundle] : main->DictionaryAssetBundle) {
          if (bundle && key.rfind("boss", 0) == 0) {
            report(key.c_str(), s.library->loadBundle(*renderer, *bundle));
          }
        }
      }
    }
    // This registry is filled against the library just loaded, so a new library needs a new
    // registry too.
    s.ownRegistry = std::make_unique<qv::ComponentRegistry>();
    qv::registerEngineComponents(*s.ownRegistry, *s.library);
    RegisterBoardComponents(*s.ownRegistry);
    BattleFigures::RegisterComponents(*s.ownRegistry);
    // The setters do nothing, but the field names must be known for templates that carry them.
    s.ownRegistry->add<ShaderRebind>("ReApplyShaders")
        .field("IsFocusBoss", qv::FieldType::Bool, [](ShaderRebind&, const qv::FieldValue&) {})
        .field("rawImage", qv::FieldType::ComponentRef,
               [](ShaderRebind&, const qv::FieldValue&) {});
    s.registry = s.ownRegistry.get();
  }
  // Comes after both branches because the store is built on whichever registry was chosen.
  s.templates = std::make_unique<qv::TemplateStore>(*s.registry);
  if (main && main->MainAssetBundle) {
    report("main templates", s.templates->addBundle(*main->MainAssetBundle));
  }
}

State& ready() {
  State& s = state();
  const MainGameController* main = MainGameController::Instance();
  const qv::ContentBundle* bundle = main ? main->MainAssetBundle.get() : nullptr;
  // Comparing the bundle's address makes this check cheap enough to run on every access.
  if (!s.built || bundle != s.builtFrom || HomeArt::GetRenderer() != s.builtWith) {
    rebuild(s, main);
  }
  return s;
}

}  // namespace

void HomeArt::SetRenderer(qv::Renderer* renderer) {
  State& s = state();
  if (s.renderer == renderer) return;
  s.renderer = renderer;
  s.built = false;
}

// Reads state() directly: ready() and rebuild() call this method, so going through ready() here
// would recurse without end.
qv::Renderer* HomeArt::GetRenderer() {
  if (qv::Renderer* renderer = state().renderer) return renderer;
  qv::AppRunner* app = qv::AppRunner::current();
  return app ? &app->renderer() : nullptr;
}

// For a library built here the returned pointer shares ownership, so a caller's copy outlives a
// rebuild.
std::shared_ptr<const qv::AssetLibrary> HomeArt::Library() {
  return ready().library;
}

const qv::ComponentRegistry& HomeArt::Registry() {
  return *ready().registry;
}

// The reference is good only until the next rebuild, which destroys the store; fetch it again
// instead of keeping it.
qv::TemplateStore& HomeArt::Templates() {
  return *ready().templates;
}

std::shared_ptr<qv::SpriteAtlas> HomeArt::MainAtlas() {
  return ready().library->atlas("MainSpriteAtlas");
}

std::shared_ptr<qv::Sprite> HomeArt::Sprite(const std::string& name) {
  State& s = ready();
  if (auto frame = s.library->sprite("MainSpriteAtlas", name)) return frame;
  if (auto frame = s.library->sprite("GamePlayAtlas", name)) return frame;
  if (auto texture = s.library->texture(name)) {
    // One wrapper is kept per texture name, so repeated calls return the same sprite object.
    auto& picture = s.texturePictures[name];
    if (!picture) picture = qv::Sprite::fromTexture(texture, kPixelsPerUnit);
    return picture;
  }
  WarnMissing(name);
  return nullptr;
}

std::shared_ptr<qv::Sprite> HomeArt::Solid() {
  State& s = ready();
  if (!s.solid) {
    std::shared_ptr<qv::Sprite> white = s.library->sprite("GamePlayAtlas", "mask");
    if (!white) white = s.library->sprite("MainSpriteAtlas", "mask");
    if (!white) {
      WarnMissing("mask");
      return nullptr;
    }
    // A copy is cropped so that the atlas frame keeps its full rectangle. For a 20 x 20 frame the
    // crop starts 5 pixels in and is 10 x 10; a 1-pixel frame stays 1 pixel because of the lower
    // bound.
    s.solid = std::make_shared<qv::Sprite>(*white);
    s.solid->x += white->w / 4;
    s.solid->y += white->h / 4;
    s.solid->w = std::max(1, white->w / 2);
    s.solid->h = std::max(1, white->h / 2);
    s.solid->name = "mask";
  }
  return s.solid;
}

std::shared_ptr<qv::Sprite> HomeArt::InDesignPixels(const std::shared_ptr<qv::Sprite>& sprite) {
  if (!sprite) return nullptr;
  // The copy keeps the new scale away from other users of the shared frame.
  auto copy = std::make_shared<qv::Sprite>(*sprite);
  copy->pixelsPerUnit = 1.0f;
  return copy;
}

// The loader captures nothing and asks ready() on each call, so one stored by the map keeps
// working after a rebuild.
HomeArt::SpriteLoader HomeArt::MapSprites() {
  return [](const std::string& bundle, const std::string& name) -> std::shared_ptr<qv::Sprite> {
    State& s = ready();
    if (bundle.empty()) {
      if (auto it = s.mapPictures.find(name); it != s.mapPictures.end()) return it->second;
      std::shared_ptr<qv::Sprite> picture;
      if (name == "mask") {
        picture = InDesignPixels(Solid());
      } else if (auto frame = s.library->sprite("MainSpriteAtlas", name)) {
        picture = InDesignPixels(frame);
      } else if (auto other = s.library->sprite("GamePlayAtlas", name)) {
        picture = InDesignPixels(other);
      } else if (auto texture = s.library->texture(name)) {
        picture = qv::Sprite::fromTexture(texture, 1.0f);
      } else {
        WarnMissing(name);
      }
      // A null picture is stored as well, so a missing name is searched for once per build.
      s.mapPictures.emplace(name, picture);
      return picture;
    }
    // A boss without pictures shows none; nothing to report.
    auto it = s.bundlePictures.find(name);
    // The bundle name only selects this branch; the cache and the library are both searched by
    // picture name alone.
    if (it != s.bundlePictures.end()) return it->second;
    std::shared_ptr<qv::Sprite> picture;
    if (auto texture = s.library->texture(name)) {
      // At this scale a texture 400 pixels wide comes out 2 units wide.
      picture = qv::Sprite::fromTexture(texture, kBundlePicturePixelsPerUnit);
    }
    s.bundlePictures.emplace(name, picture);
    return picture;
  };
}

// insert() reports whether the name was new. rebuild() leaves this set alone, so a reload does not
// repeat warnings; Reset() clears it.
void HomeArt::WarnMissing(const std::string& name) {
  if (state().warned.insert(name).second) qv::Log::warning("missing picture " + name);
}

void HomeArt::Reset() {
  State& s = state();
  qv::Renderer* renderer = s.renderer;
  // The fresh state has built false, so the next accessor loads everything again.
  s = State();
  s.renderer = renderer;
}
