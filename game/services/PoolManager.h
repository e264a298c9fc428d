#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "game/services/PoolObjectFactory.h"

namespace qv {
class GameObject;
class ObjectTemplate;
}  // namespace qv

// The battle's object pool: copies battle templates ahead of time and hands objects out and takes
// them back by template name, so a battle creates almost nothing while it runs. Belongs to its
// battle scene (not kept across loads); destroyed with the scene and every object it made.
//
// An object in a list is free when inactive and in use when active. Lists only grow.
class PoolManager : public qv::Singleton<PoolManager> {
 public:
  PoolManager();

  // The factory every pool uses unless given its own (SetFactory). Null: a TemplatePoolFactory
  // over the default resource folder is made on first use.
  static void SetDefaultFactory(std::shared_ptr<PoolObjectFactory> factory);
  void SetFactory(std::shared_ptr<PoolObjectFactory> factory) { factory_ = std::move(factory); }
  PoolObjectFactory& Factory();

  // Fills the pool for a battle: templates (read once per run), 60 tiles, 8 jump lights, the
  // bullets and impacts of the current bosses, 20 link lines.
  void InitPool();
  // An object made from the template `type`, active, under the pool's node; null when there is
  // no such template (logged).
  qv::GameObject* GetGameObjectByType(const std::string& type);
  // Gives an object back: after `delay` seconds of game time (0: next frame) it is placed under
  // the pool's node and deactivated. Objects the pool did not make are parked, never handed out.
  void AddToPool(qv::GameObject* object, float delay);
  // Deactivates every pooled object at once.
  void ResetPool();
  // The first template in gameplayPrefabs named exactly `type`; null (logged) if none.
  std::shared_ptr<const qv::ObjectTemplate> GetPrefabByType(const std::string& type);
  // A copy of a template for callers that make their own objects (not pooled). Null if the
  // copy cannot be made.
  qv::GameObject* InstantiatePrefab(const qv::ObjectTemplate& prefab, qv::Transform* parent);

  // Makes a copy of the template `type` under the pool's node and appends it to its list.
  qv::GameObject* instantiateToPool(const std::string& type);
  // `quantity` copies under the pool's node, inactive, or active and given back after 0.5 s.
  void instantiateToPoolWithQuantity(const std::string& type, int quantity, bool setActive);

  // Objects made so far for `type` (empty when none), in list order.
  std::vector<qv::GameObject*> ObjectsOfType(const std::string& type) const;

  std::vector<std::shared_ptr<const qv::ObjectTemplate>> gameplayPrefabs;
  std::map<std::string, std::vector<qv::ObjRef<qv::GameObject>>> dicPool;

  static constexpr int kInitialTiles = 60;
  static constexpr int kInitialJumpLights = 8;
  static constexpr int kInitialLinkLines = 20;
  static constexpr float kWarmUpReturnDelay = 0.5f;

 private:
  qv::Routine returnToPool(qv::ObjRef<qv::GameObject> object, float delay, uint64_t handOut);

  std::shared_ptr<PoolObjectFactory> factory_;
  // Times each object has been handed out: a give-back scheduled before the object was handed
  // out again must not pull it away from its new user.
  std::unordered_map<const qv::GameObject*, uint64_t> handOuts_;
};
