#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv {
class ContentBundle;
class GameObject;
class ObjectTemplate;
class Transform;
}  // namespace qv

// Where the pool's templates come from and how copies are made. The game uses
// TemplatePoolFactory (resource folder + content bundles through the template store); tests
// give the pool their own factory that builds real objects in code.
class PoolObjectFactory {
 public:
  virtual ~PoolObjectFactory() = default;

  // Every object template under the resource folder "Prefabs/GamePlay".
  virtual std::vector<std::shared_ptr<const qv::ObjectTemplate>> LoadAllPrefabGamePlay() = 0;
  // The template named `name` inside `bundle`, or null when the bundle has none.
  virtual std::shared_ptr<const qv::ObjectTemplate> LoadFromBundle(const qv::ContentBundle& bundle,
                                                                   const std::string& name) = 0;
  // A new copy of `prefab` under `parent`, or null (logged) when it cannot be made.
  virtual qv::GameObject* Instantiate(const qv::ObjectTemplate& prefab, qv::Transform* parent) = 0;
};
