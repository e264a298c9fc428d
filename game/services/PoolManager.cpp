/*
 * Keeps lists of copied templates by name, and uses the active flag alone to tell used objects
 * from free ones. InitPool gathers the templates and makes the first copies. After that
 * GetGameObjectByType reuses an inactive copy or makes one more, and AddToPool starts a routine
 * that parks the object later. A count of hand-outs per object ties the two together, so a late
 * give-back can tell that its object has moved on. Call InitPool before asking for objects, since
 * names are looked up in the list it fills.
 */
#include "game/services/PoolManager.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/board/BoardPool.h"
#include "game/services/MainGameController.h"
#include "game/services/PerfomanceHelper.h"
#include "game/services/PoolManagerBoardPool.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/NamePrefabConfig.h"

namespace {
// A function-local static, built on the first call, so it is ready whenever it is used; the
// reference lets callers assign to it.
std::shared_ptr<PoolObjectFactory>& defaultFactory() {
  static std::shared_ptr<PoolObjectFactory> factory;
  return factory;
}
}  // namespace

PoolManager::PoolManager() {
  // The pool belongs to its battle scene.
  isDontDestroyOnLoad = false;
  // Passes the function itself, not a pool; its answer is null whenever no PoolManager exists.
  BoardPool::SetSource(&PoolManagerBoardPool::ForCurrentPool);
}

void PoolManager::SetDefaultFactory(std::shared_ptr<PoolObjectFactory> factory) {
  defaultFactory() = std::move(factory);
}

// The pool's own factory wins, then the shared default. The choice is stored in factory_, so a
// later SetDefaultFactory does not affect a pool that has already used one.
PoolObjectFactory& PoolManager::Factory() {
  if (!factory_) {
    if (!defaultFactory()) defaultFactory() = std::make_shared<TemplatePoolFactory>();
    factory_ = defaultFactory();
  }
  return *factory_;
}

void PoolManager::InitPool() {
  if (GameStatic::PrefabGameplays) {
    gameplayPrefabs = *GameStatic::PrefabGameplays;
  } else {
    PerfomanceHelper::CheckPerformance(
        "LoadAllPrefabGamePlay", [this] { gameplayPrefabs = Factory().LoadAllPrefabGamePlay(); });
    // Stored before the boss templates are appended below, so the next battle starts from the
    // common set without this battle's bosses.
    GameStatic::PrefabGameplays = gameplayPrefabs;
  }

  instantiateToPoolWithQuantity(NamePrefabConfig::Hexa, kInitialTiles, false);
  instantiateToPoolWithQuantity(NamePrefabConfig::BlueLightJump, kInitialJumpLights, false);
  qv::Log::info("gameplayPrefabs " + std::to_string(gameplayPrefabs.size()));

  MainGameController* main = MainGameController::Instance();
  if (main && main->CurrentListBoss) {
    for (int32_t id : *main->CurrentListBoss) {
      const std::string idText = std::to_string(id);
      // Boss id 3 looks for the bundle "boss3" and for templates whose names end in "3". A boss
      // whose bundle is not registered is skipped. No copies are made here; the first request for
      // a bullet or impact makes one.
      auto bundle = main->GetAssetBundleByKey("boss" + idText);
      if (!bundle) continue;
      auto bullet = Factory().LoadFromBundle(*bundle, GameConstant::PREFAB_BULLET + idText);
      auto impact = Factory().LoadFromBundle(*bundle, GameConstant::PREFAB_IMPACT + idText);
      qv::Log::info("bossid " + idText + " bullet " +
                    (bullet ? bullet->name() : std::string("null")));
      // Appended to this pool's own array only; the run-wide cache stays as read.
      if (bullet) gameplayPrefabs.push_back(bullet);
      if (impact) gameplayPrefabs.push_back(impact);
      qv::Log::info("gameplayPrefabs " + std::to_string(gameplayPrefabs.size()));
    }
  }

  instantiateToPoolWithQuantity(NamePrefabConfig::LightningLinked, kInitialLinkLines, false);
}

qv::GameObject* PoolManager::GetGameObjectByType(const std::string& type) {
  qv::GameObject* found = nullptr;
  auto it = dicPool.find(type);
  if (it != dicPool.end()) {
    for (const auto& ref : it->second) {
      qv::GameObject* object = ref.get();
      // Destroyed objects leave empty refs in the list, and one being destroyed can still be
      // reached through its ref, so both are passed over.
      if (object && !object->isDestroying() && !object->activeSelf()) {
        found = object;
        break;
      }
    }
  }
  if (!found) found = instantiateToPool(type);
  if (!found) return nullptr;
  found->transform().setParent(&transform(), false);
  // Counted before activation, so a give-back requested by code that runs on activation already
  // carries the new number.
  ++handOuts_[found];
  found->setActive(true);
  return found;
}

// The hand-out number is read now and compared after the wait. Say an object on hand-out 1 is
// given back with delays 0 and 2: the first parks it, a new user makes the count 2, and the second
// wakes holding 1 and leaves it alone. Objects never handed out use 0 on both sides, so they are
// parked.
void PoolManager::AddToPool(qv::GameObject* object, float delay) {
  if (!object) return;
  uint64_t handOut = 0;
  if (auto it = handOuts_.find(object); it != handOuts_.end()) handOut = it->second;
  startRoutine(returnToPool(qv::ObjRef<qv::GameObject>(object), delay, handOut));
}

qv::Routine PoolManager::returnToPool(qv::ObjRef<qv::GameObject> object, float delay,
                                      uint64_t handOut) {
  co_await qv::WaitForSeconds(delay);
  qv::GameObject* target = object.get();
  if (!target || target->isDestroying()) co_return;
  auto it = handOuts_.find(target);
  const uint64_t now = it == handOuts_.end() ? 0 : it->second;
  // Handed out again since this give-back was asked for: it belongs to its new user now.
  if (now != handOut) co_return;
  // Users may have moved the object under another parent, so it is brought back before it becomes
  // free.
  target->transform().setParent(&transform(), false);
  target->setActive(false);
}

// Makes the objects free without touching parents or hand-out counts; give-backs still waiting run
// later and are ignored for objects handed out again.
void PoolManager::ResetPool() {
  for (auto& [type, list] : dicPool)
    for (const auto& ref : list)
      if (qv::GameObject* object = ref.get()) object->setActive(false);
}

std::shared_ptr<const qv::ObjectTemplate> PoolManager::GetPrefabByType(const std::string& type) {
  // The first match wins, so a common template hides a boss template of the same name appended
  // after it.
  for (const auto& prefab : gameplayPrefabs)
    if (prefab && prefab->name() == type) return prefab;
  qv::Log::error("return roi ne " + type);
  return nullptr;
}

qv::GameObject* PoolManager::InstantiatePrefab(const qv::ObjectTemplate& prefab,
                                               qv::Transform* parent) {
  return Factory().Instantiate(prefab, parent);
}

qv::GameObject* PoolManager::instantiateToPool(const std::string& type) {
  auto prefab = GetPrefabByType(type);
  if (!prefab) return nullptr;
  qv::GameObject* object = Factory().Instantiate(*prefab, &transform());
  if (!object) return nullptr;
  // Listed only once the copy exists, so a failed copy leaves no entry behind.
  dicPool[type].emplace_back(object);
  return object;
}

void PoolManager::instantiateToPoolWithQuantity(const std::string& type, int quantity,
                                                bool setActive) {
  for (int i = 0; i < quantity; ++i) {
    qv::GameObject* object = instantiateToPool(type);
    // The remaining copies would use the same template, so one failure ends the loop.
    if (!object) return;
    object->transform().setParent(&transform(), false);
    object->setActive(setActive);
    if (setActive) AddToPool(object, kWarmUpReturnDelay);
  }
}

std::vector<qv::GameObject*> PoolManager::ObjectsOfType(const std::string& type) const {
  std::vector<qv::GameObject*> out;
  auto it = dicPool.find(type);
  if (it == dicPool.end()) return out;
  for (const auto& ref : it->second)
    if (qv::GameObject* object = ref.get()) out.push_back(object);
  return out;
}
