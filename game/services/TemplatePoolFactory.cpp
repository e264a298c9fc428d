/*
 * Templates read from the resource folder or a bundle go into store_ before they are handed out,
 * so that Instantiate can later resolve the ones nested inside them.
 */
#include "game/services/TemplatePoolFactory.h"

#include "engine/assets/ContentBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Log.h"
#include "game/services/ResourceLoader.h"

std::vector<std::shared_ptr<const qv::ObjectTemplate>>
TemplatePoolFactory::LoadAllPrefabGamePlay() {
  std::vector<std::shared_ptr<const qv::ObjectTemplate>> templates;
  ResourceLoader::LoadAllPrefabGamePlay(templates);
  for (const auto& t : templates)
    (void)store_.add(t);
  return templates;
}

std::shared_ptr<const qv::ObjectTemplate> TemplatePoolFactory::LoadFromBundle(
    const qv::ContentBundle& bundle, const std::string& name) {
  // A bundle without the template gives null with no log line, while one that lists it but fails
  // to load or parse it logs an error.
  if (!bundle.contains(name, qv::AssetType::Template)) return nullptr;
  auto asset = bundle.load(name, qv::AssetType::Template);
  if (!asset) {
    qv::Log::error("bundle " + bundle.name() + " template " + name + ": " + asset.error());
    return nullptr;
  }
  auto parsed = qv::ObjectTemplate::parse(asset->text(), bundle.name() + "/" + name);
  if (!parsed) {
    qv::Log::error("bundle " + bundle.name() + " template " + name + ": " + parsed.error());
    return nullptr;
  }
  // The bundle's other templates may be nested in this one.
  (void)store_.addBundle(bundle);
  (void)store_.add(*parsed);
  return *parsed;
}

// The copy is made through store_, so a prefab with nested templates needs those loaded first; a
// failure is logged and returned as null.
qv::GameObject* TemplatePoolFactory::Instantiate(const qv::ObjectTemplate& prefab,
                                                 qv::Transform* parent) {
  auto made = store_.instantiate(prefab, parent);
  if (!made) {
    qv::Log::error("cannot make " + prefab.name() + ": " + made.error());
    return nullptr;
  }
  return *made;
}
