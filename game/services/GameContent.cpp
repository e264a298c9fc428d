/*
 * Fills one asset library on demand: LoadContent adds the resource folder once, then the bundles
 * MainGameController holds that are not in yet. Both methods share one static record of what is
 * loaded.
 */
#include "game/services/GameContent.h"

#include <map>
#include <string>

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ContentBundle.h"
#include "engine/core/Log.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"

namespace {

struct Content {
  qv::AssetLibrary* library = nullptr;
  qv::Renderer* renderer = nullptr;
  bool folderLoaded = false;
  // Bundles already in the library, by registry key.
  std::map<std::string, const qv::ContentBundle*> loaded;
};

Content& content() {
  static Content c;
  return c;
}

}  // namespace

void GameContent::SetContent(qv::AssetLibrary* library, qv::Renderer* renderer) {
  Content& c = content();
  // Starting from a fresh record forgets what was loaded, so a new library gets the folder and the
  // bundles again.
  c = Content{};
  c.library = library;
  c.renderer = renderer;
}

qv::AssetLibrary* GameContent::LoadContent() {
  Content& c = content();
  if (!c.library || !c.renderer) return c.library;
  if (!c.folderLoaded) {
    c.folderLoaded = true;
    if (auto s = c.library->loadFolder(*c.renderer, ResourceLoader::Folder(), ""); !s)
      qv::Log::error("built-in resources: " + s.error());
  }
  MainGameController* main = MainGameController::Instance();
  if (!main) return c.library;
  for (const auto& [key, bundle] : main->DictionaryAssetBundle) {
    if (!bundle) continue;
    auto it = c.loaded.find(key);
    if (it != c.loaded.end() && it->second == bundle.get()) continue;
    // Noted before loading, so a bundle that fails is logged once and not tried again. A different
    // bundle object under the same key is loaded.
    c.loaded[key] = bundle.get();
    if (auto s = c.library->loadBundle(*c.renderer, *bundle); !s)
      qv::Log::error("bundle " + key + ": " + s.error());
  }
  return c.library;
}
