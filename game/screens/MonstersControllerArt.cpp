// MonstersController: finding its art in the main bundle and dressing its buttons.
#include <memory>

#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/battle/BattleFigures.h"
#include "game/screens/ButtonTransmissionExp.h"
#include "game/screens/MonstersController.h"
#include "game/services/MainGameController.h"

// What the roster made from the main bundle: the registry that builds the figures with the
// bundle's skeletons and atlases, and the templates it copies.
struct MonstersController::Art {
  // The registry reads pictures and skeletons from here when it makes objects.
  std::shared_ptr<const qv::AssetLibrary> library;
  qv::ComponentRegistry registry;
  std::unique_ptr<qv::TemplateStore> store;
};

namespace {
// The built-in burst played where the monster stands when it levels up.
constexpr const char* kEffectUpgrade = "StarExplosionOrange";
}  // namespace

void MonstersController::loadArt() {
  if (artTried_) return;
  artTried_ = true;
  std::shared_ptr<qv::ContentBundle> bundle = mainBundle;
  if (!bundle) {
    if (auto* main = MainGameController::Instance()) bundle = main->MainAssetBundle;
  }
  qv::Renderer* backEnd = renderer;
  if (!backEnd) {
    if (auto* app = qv::AppRunner::current()) backEnd = &app->renderer();
  }
  const qv::ResourceFolder resources(qv::ResourceFolder::defaultRoot());
  if (!assets) {
    // Without content (tests, a start-up that lost the bundle) the parts stay plain.
    if (!bundle) return;
    if (!backEnd) {
      qv::Log::warning("MonstersController: no renderer to load the main bundle's pictures");
      return;
    }
    auto library = std::make_shared<qv::AssetLibrary>();
    if (auto loaded = library->loadBundle(*backEnd, *bundle); !loaded)
      qv::Log::warning("MonstersController: main bundle: " + loaded.error());
    // The built-in effects draw from the battle atlas.
    if (auto loaded = library->loadFolder(*backEnd, resources, "Sprites"); !loaded)
      qv::Log::warning("MonstersController: built-in pictures: " + loaded.error());
    assets = library;
  }
  if (!mainAtlas) mainAtlas = assets->atlas("MainSpriteAtlas");
  if (!mainAtlas) qv::Log::warning("MonstersController: no atlas MainSpriteAtlas; plain parts");
  if (templates) return;
  art_ = std::make_shared<Art>();
  art_->library = assets;
  qv::registerEngineComponents(art_->registry, *art_->library);
  BattleFigures::RegisterComponents(art_->registry);
  art_->store = std::make_unique<qv::TemplateStore>(art_->registry);
  if (bundle) {
    if (auto added = art_->store->addBundle(*bundle); !added)
      qv::Log::warning("MonstersController: main bundle templates: " + added.error());
  }
  // The ready rings go by monster id.
  std::vector<std::string> effects = {kEffectUpgrade};
  for (int id = 1; id <= 8; ++id)
    effects.push_back("HexagonZone" + std::to_string(id));
  for (const std::string& name : effects) {
    auto asset = resources.load("Prefabs/GamePlay/" + name, qv::AssetType::Template);
    if (!asset) continue;  // this effect is simply not shown
    if (auto added = art_->store->addJson(asset->text(), asset->name); !added)
      qv::Log::warning("MonstersController: effect " + name + ": " + added.error());
  }
  if (!prefabEffectUpgrade) {
    if (const qv::ObjectTemplate* effect = art_->store->find(kEffectUpgrade)) {
      // Shares the life of the store it is kept in.
      prefabEffectUpgrade = std::shared_ptr<const qv::ObjectTemplate>(art_, effect);
    }
  }
  templates = art_->store.get();
}

std::shared_ptr<qv::Sprite> MonstersController::artSprite(
    const std::vector<const char*>& names) const {
  if (!mainAtlas) return nullptr;
  for (const char* name : names)
    if (auto sprite = mainAtlas->getSprite(name)) return sprite;
  return nullptr;
}

void MonstersController::dressButtons() {
  if (!mainAtlas) return;
  // By index: transfer on / off, to-requirement on / off, upgrade ready / not ready.
  const std::vector<std::vector<const char*>> names = {
      {"btnTransmission"}, {"btnTransmissionOff"},           {"btnExpMax"},
      {"btnExpMaxOff"},    {"btnUpgrade", "button_upgrade"}, {"btnUpgradeOff"}};
  for (size_t i = 0; i < spritesButton.size(); ++i)
    if (!spritesButton[i]) spritesButton[i] = artSprite(names[i]);
}
