/*
 * Routes the board's requests to the current PoolManager when it has a template of that name, and
 * otherwise to a CodeBoardPool created on demand. Returned objects go back to whichever pool made
 * them. PoolManager::Instance() is looked up on each call, so one adapter serves battle after
 * battle.
 */
#include "game/services/PoolManagerBoardPool.h"

#include <memory>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Transform.h"
#include "game/board/BoardPool.h"
#include "game/services/PoolManager.h"

namespace {

// Searches without logging, unlike GetPrefabByType, because a missing name is an expected case
// here.
std::shared_ptr<const qv::ObjectTemplate> findTemplate(PoolManager* pool, const std::string& name) {
  if (!pool) return nullptr;
  for (const auto& t : pool->gameplayPrefabs)
    if (t && t->name() == name) return t;
  return nullptr;
}

// The battle's PoolManager seen as the board's pool. Names the pool has no template for (no
// content yet) are served by a pool of objects made in code beside it, so the board still plays.
class Adapter : public BoardPool {
 public:
  qv::GameObject* GetObjectFromPool(const std::string& name) override {
    PoolManager* pool = PoolManager::Instance();
    if (pool && findTemplate(pool, name)) {
      if (qv::GameObject* go = pool->GetGameObjectByType(name)) return go;
    }
    return fallback(pool).GetObjectFromPool(name);
  }
  void AddToPool(qv::GameObject* object, float delay) override {
    if (!object) return;
    PoolManager* pool = PoolManager::Instance();
    // Ownership is asked first because PoolManager would also accept a foreign object and park it,
    // and the code pool would lose it. With neither pool available, the object is destroyed after
    // the delay.
    if (CodeBoardPool* code = codePool_.get(); code && code->Owns(object))
      code->AddToPool(object, delay);
    else if (pool)
      pool->AddToPool(object, delay);
    else
      qv::destroy(object, delay);
  }
  qv::GameObject* InstantiateTemplate(const std::string& name, qv::Transform* parent) override {
    PoolManager* pool = PoolManager::Instance();
    if (auto prefab = findTemplate(pool, name)) {
      if (qv::GameObject* go = pool->InstantiatePrefab(*prefab, parent)) return go;
    }
    return MakeBoardObject(name, parent);
  }

 private:
  CodeBoardPool& fallback(PoolManager* pool) {
    // Rebuilt when the earlier code pool was destroyed, as happens with its parent, or when it
    // belongs to a different engine than the current pool.
    if (!codePool_ || (pool && codePool_->engine() != pool->engine())) {
      qv::GameObject* go = pool ? qv::GameObject::create("CodePool", &pool->transform())
                                : qv::GameObject::create("CodePool");
      // Inactive while being set up, so the component first becomes active with registerAsCurrent
      // already false.
      go->setActive(false);
      CodeBoardPool* code = go->addComponent<CodeBoardPool>();
      code->registerAsCurrent = false;
      go->setActive(true);
      codePool_ = qv::ObjRef<CodeBoardPool>(code);
    }
    return *codePool_.get();
  }
  qv::ObjRef<CodeBoardPool> codePool_;
};
}  // namespace

BoardPool* PoolManagerBoardPool::ForCurrentPool() {
  static Adapter adapter;
  return PoolManager::Instance() ? &adapter : nullptr;
}
