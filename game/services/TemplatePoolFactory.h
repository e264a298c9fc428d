#pragma once

#include "engine/assets/TemplateStore.h"
#include "game/services/PoolObjectFactory.h"

// The game's pool factory: templates from the resource folder (ResourceLoader) and from content
// bundles, copied through one template store that knows every template read so far, so nested
// templates resolve.
class TemplatePoolFactory : public PoolObjectFactory {
 public:
  TemplatePoolFactory() = default;
  explicit TemplatePoolFactory(const qv::ComponentRegistry& registry) : store_(registry) {}

  std::vector<std::shared_ptr<const qv::ObjectTemplate>> LoadAllPrefabGamePlay() override;
  std::shared_ptr<const qv::ObjectTemplate> LoadFromBundle(const qv::ContentBundle& bundle,
                                                           const std::string& name) override;
  qv::GameObject* Instantiate(const qv::ObjectTemplate& prefab, qv::Transform* parent) override;

  qv::TemplateStore& Store() { return store_; }

 private:
  qv::TemplateStore store_;
};
