/*
 * Creates scenes and game objects, swaps one active scene for the next, and destroys objects in
 * batches. Destroy requests are queued, and flushDestroyed() runs the hooks and then deletes whole
 * subtrees. Both kinds of load end in activate(), which empties the old scene, runs the builder
 * and calls the listeners. During a frame these steps wait for endOfFrame(), which goes through
 * delayed destroys, the flush, a pending load and the async loads in that order.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/core/ComponentHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"

namespace qv {

namespace {
// A destroy due at 12 is carried out in a frame at 11.9999995, because 12 is not greater than
// 12.0000005.
constexpr double kTimeEpsilon = 1e-6;
// Hooks of dying objects may destroy more objects; this many rounds per flush, then the rest
// waits for the next frame.
constexpr int kMaxDestroyRounds = 8;
}  // namespace

// A destroy that waits for a point in game time. The reference is weak, so the object may die
// earlier by another route and the entry is then dropped.
struct SceneManager::PendingDestroy {
  ObjRef<Object> target;
  double due;
};

SceneManager::SceneManager(Engine& engine) : engine_(&engine) {
  persistent_ = newScene(kPersistentSceneName, true);
  active_ = newScene("Untitled", false);
}

SceneManager::~SceneManager() {
  destroyAll();
}

SceneManager& SceneManager::current() {
  Engine* engine = Engine::current();
  assert(engine && "no current engine");
  return engine->scenes();
}

Scene* SceneManager::newScene(std::string name, bool persistent) {
  // Nothing removes entries from scenes_, so a Scene pointer outlives the unloading of its scene.
  // Plain new is needed because the constructor is private to friends.
  scenes_.push_back(
      std::unique_ptr<Scene>(new Scene(*this, std::move(name), nextSceneHandle_++, persistent)));
  return scenes_.back().get();
}

void SceneManager::registerScene(const std::string& name, Builder builder) {
  for (auto& [n, b] : builders_) {
    if (n == name) {
      // Registering a known name again swaps the builder and keeps its place in the order.
      b = std::move(builder);
      return;
    }
  }
  builders_.emplace_back(name, std::move(builder));
}

void SceneManager::unregisterScene(std::string_view name) {
  builders_.erase(std::remove_if(builders_.begin(), builders_.end(),
                                 [&](const auto& e) { return e.first == name; }),
                  builders_.end());
}

bool SceneManager::hasScene(std::string_view name) const {
  for (const auto& e : builders_)
    if (e.first == name) return true;
  return false;
}

std::vector<std::string> SceneManager::sceneNames() const {
  std::vector<std::string> out;
  for (const auto& e : builders_)
    out.push_back(e.first);
  return out;
}

SceneLoadResult SceneManager::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    std::string error = "Scene \"" + std::string(name) + "\" is not registered";
    Log::error(error);
    return {false, error};
  }
  if (shuttingDown_) return {};
  // Loads asked for during a frame, or by a builder / listener / onDestroy while another load
  // runs, wait for a safe point instead of tearing the world down under the caller.
  if (engine_->inFrame() || activating_ > 0) {
    // There is a single slot: asking for A and then B in the same frame loads just B. The caller
    // gets an ok result although the load is still to come.
    pendingLoad_ = std::string(name);
    hasPendingLoad_ = true;
  } else {
    activate(std::string(name));
  }
  return {};
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>(std::string(name));
  if (!hasScene(name)) {
    op->error_ = "Scene \"" + std::string(name) + "\" is not registered";
    op->done_ = true;
    Log::error(op->error_);
    return op;
  }
  // Nothing is built here; the operation advances in stepAsync(), once per end of frame.
  asyncOps_.push_back(op);
  return op;
}

Scene* SceneManager::getSceneByName(std::string_view name) const {
  // Unloaded scenes stay in the list under their old names, so the name alone is not enough to
  // find the current one.
  for (const auto& s : scenes_)
    if (s->loaded_ && s->name_ == name) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

int SceneManager::addSceneLoadedListener(LoadedListener listener) {
  int id = nextListenerId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

// Clears the function but leaves the entry, since buildScene() may be walking this list by index.
// The outermost activate() erases empty entries afterwards.
void SceneManager::removeSceneLoadedListener(int id) {
  for (auto& l : listeners_)
    if (l.id == id) l.fn = nullptr;
}

void SceneManager::dontDestroyOnLoad(GameObject* object) {
  if (!object || object->dead_) return;
  // The whole hierarchy moves, not just the given object. Leaving the old scene's root list is
  // what saves it, because buildScene() destroys what that list holds.
  GameObject* root = object->transform().root()->gameObject();
  if (root->scene_ == persistent_) return;
  root->transform_.detachFromSiblings();
  root->setSceneRecursive(persistent_);
  root->transform_.attachLast();
}

void dontDestroyOnLoad(Object* object) {
  // Takes a game object or a component; null, or a component without an object, ends up doing
  // nothing.
  GameObject* g = dynamic_cast<GameObject*>(object);
  if (!g) {
    if (auto* c = dynamic_cast<Component*>(object)) g = c->gameObject();
  }
  if (g && g->engine()) g->engine()->scenes().dontDestroyOnLoad(g);
}

GameObject* SceneManager::createObject(std::string name, Scene* scene, Transform* parent) {
  // A parent decides the scene, whatever the caller passed. Without a usable scene the object goes
  // to the active one.
  if (parent) scene = parent->gameObject()->scene_;
  if (!scene || !scene->loaded_) scene = active_;
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name), scene)));
  GameObject* g = objects_.back().get();
  g->transform_.parent_ = parent;
  g->transform_.attachLast();
  // A child made under an inactive parent starts out inactive in the hierarchy as well.
  if (parent) g->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
  return g;
}

void SceneManager::scheduleDestroy(Object* object, float delaySeconds) {
  // Repeated requests are dropped, so an object is queued at most once in marked_. A component
  // whose object is already dying is dropped too, as it goes with that object.
  if (!object || object->destroying_) return;
  if (auto* c = dynamic_cast<Component*>(object))
    if (!c->gameObject_ || c->gameObject_->destroying_) return;
  if (delaySeconds > 0) {
    // The object is not flagged yet, so an immediate destroy can still overtake this one. A delay
    // of 2 at game time 10 is due at 12.
    delayed_.push_back({ObjRef<Object>(object), engine_->clock().gameTime() + delaySeconds});
    return;
  }
  object->destroying_ = true;
  marked_.push_back(object);
}

void SceneManager::endOfFrame() {
  if (!delayed_.empty()) {
    double now = engine_->clock().gameTime();
    std::vector<PendingDestroy> due;
    // Entries still waiting move to the front in their old order; those due, and those whose
    // target is gone, end up behind split.
    auto split = std::stable_partition(delayed_.begin(), delayed_.end(), [&](const auto& p) {
      return p.target && p.due > now + kTimeEpsilon;
    });
    due.assign(split, delayed_.end());
    delayed_.erase(split, delayed_.end());
    for (auto& p : due)
      if (Object* o = p.target.get()) scheduleDestroy(o, 0);
  }
  flushDestroyed();
  if (hasPendingLoad_ && activating_ == 0) {
    hasPendingLoad_ = false;
    activate(pendingLoad_);
  }
  stepAsync();
}

void SceneManager::stepAsync() {
  bool activatedThisStep = false;
  for (size_t i = 0; i < asyncOps_.size(); ++i) {
    auto op = asyncOps_[i];
    if (op->step_ < kAsyncLoadSteps) {
      ++op->step_;
      // With 3 steps the progress reads 0.3, 0.6 and 0.9, so activation comes on the fourth pass
      // at the earliest. It stays at 0.9 while allowSceneActivation is off.
      op->progress_ = 0.9f * static_cast<float>(op->step_) / kAsyncLoadSteps;
      continue;
    }
    // One activation per frame; later ones wait their turn.
    if (!op->allowSceneActivation || activatedThisStep) continue;
    activatedThisStep = true;
    // Taken off the list before activation, because the builder or the callback may queue further
    // loads. The local shared_ptr keeps the operation alive.
    asyncOps_.erase(asyncOps_.begin() + static_cast<long>(i));
    // Makes up for the erased element. At index 0 the unsigned value wraps around, and the loop's
    // increment brings it back to 0.
    --i;
    // The name was checked when the load was queued, but it may have been unregistered since.
    if (!hasScene(op->sceneName_)) {
      op->error_ = "Scene \"" + op->sceneName_ + "\" is not registered";
      op->done_ = true;
      Log::error(op->error_);
      continue;
    }
    activate(op->sceneName_);
    op->progress_ = 1.f;
    op->done_ = true;
    if (auto cb = std::move(op->completed_)) cb(*op);
  }
}

void SceneManager::activate(const std::string& name) {
  // Works on a copy, since the builder may register or unregister scenes and so change builders_
  // while it runs.
  Builder builder;
  for (const auto& e : builders_)
    if (e.first == name) builder = e.second;
  if (!builder) return;

  {
    // Counted with a guard so a throwing builder or listener cannot leave loads blocked.
    struct Depth {
      int& n;
      explicit Depth(int& v) : n(v) { ++n; }
      ~Depth() { --n; }
    } depth(activating_);
    buildScene(name, builder);
  }
  // An inner activation leaves the clean-up to the outermost one, as listeners may still be being
  // called further up.
  if (activating_ > 0) return;
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.fn; }),
      listeners_.end());
  if (hasPendingLoad_ && !engine_->inFrame()) {
    hasPendingLoad_ = false;
    activate(pendingLoad_);
  }
}

void SceneManager::buildScene(const std::string& name, const Builder& builder) {
  Scene* old = active_;
  // With no delay this just marks the objects, so the root list does not change during the loop.
  for (GameObject* g : old->roots_)
    scheduleDestroy(g, 0);
  flushDestroyed();
  old->loaded_ = false;
  old->roots_.clear();

  Scene* scene = newScene(name, false);
  // Set before the builder runs, so that objects created without a usable scene land in the new
  // one. Hooks run by the flush above still see the old scene as active.
  active_ = scene;
  builder(*scene);
  // Listeners may be removed (or added) while they run.
  size_t n = listeners_.size();
  for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
    // Calls a copy: a listener that removes itself clears the stored function, which must not
    // vanish while it is executing.
    auto fn = listeners_[i].fn;
    if (fn) fn(*scene);
  }
}

namespace {
void collectSubtree(GameObject* g, std::vector<GameObject*>& out,
                    std::unordered_set<GameObject*>& seen) {
  // Parent and child may both be marked; the set lets each object into the list once.
  if (!seen.insert(g).second) return;
  out.push_back(g);
  for (Transform* c : g->transform().children())
    collectSubtree(c->gameObject(), out, seen);
}
}  // namespace

void SceneManager::flushDestroyed() {
  for (int round = 0; round < kMaxDestroyRounds && !marked_.empty(); ++round) {
    std::vector<Object*> marked;
    // Takes the batch away, so that destroys requested by hooks collect in marked_ for the next
    // round.
    marked.swap(marked_);

    std::vector<GameObject*> objects;
    std::unordered_set<GameObject*> seen;
    std::vector<Component*> components;
    for (Object* o : marked) {
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        if (!g->dead_) collectSubtree(g, objects, seen);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        components.push_back(c);
      }
    }
    // A component whose object dies goes with it.
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [&](Component* c) { return seen.count(c->gameObject_) > 0; }),
                     components.end());
    for (GameObject* g : objects) {
      // Flagging the whole subtree before the first hook makes scheduleDestroy() ignore requests
      // for these objects.
      g->destroying_ = true;
      for (auto& c : g->components_)
        c->destroying_ = true;
    }

    // onDisable everywhere first, then onDestroy: a dying object may still talk to the others.
    for (GameObject* g : objects)
      for (size_t i = 0; i < g->components_.size(); ++i) {
        // The loop uses an index and rereads the size, because a hook may add components to the
        // list.
        ComponentHooks::disable(*g->components_[i]);
        ComponentHooks::stopRoutines(*g->components_[i]);
      }
    for (Component* c : components) {
      ComponentHooks::disable(*c);
      ComponentHooks::stopRoutines(*c);
    }
    for (GameObject* g : objects)
      for (size_t i = 0; i < g->components_.size(); ++i)
        ComponentHooks::destroyed(*g->components_[i]);
    for (Component* c : components)
      ComponentHooks::destroyed(*c);

    // Children made by the hooks of a dying parent die with it (without hooks: they never got
    // to live).
    for (size_t i = 0; i < objects.size(); ++i)
      for (Transform* c : objects[i]->transform().children())
        if (seen.insert(c->gameObject()).second) {
          c->gameObject()->destroying_ = true;
          objects.push_back(c->gameObject());
        }

    for (Component* c : components) {
      GameObject* g = c->gameObject_;
      ComponentHooks::expire(*c);
      auto& v = g->components_;
      auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
      if (it != v.end()) v.erase(it);  // deletes the component
    }
    for (GameObject* g : objects) {
      GameObject* p = g->parent();
      // Only the top of a dying subtree leaves its sibling list. If A dies with its child B, A is
      // detached, while B is skipped because its parent is in seen.
      if (!p || !seen.count(p)) g->transform_.detachFromSiblings();
      g->expire();
      for (auto& c : g->components_)
        ComponentHooks::expire(*c);
      g->dead_ = true;
    }
    if (!objects.empty()) {
      objects_.erase(
          std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->dead_; }),
          objects_.end());
    }
  }
}

void SceneManager::destroyAll() {
  // From here on loadScene() does nothing for a known name, so hooks cannot bring up a new scene
  // during shutdown.
  shuttingDown_ = true;
  hasPendingLoad_ = false;
  asyncOps_.clear();
  // Hooks may create objects while others die, so the pass repeats up to the round limit. Roots
  // are enough, as the flush collects their children.
  for (int round = 0; round < kMaxDestroyRounds && !objects_.empty(); ++round) {
    for (const auto& g : objects_)
      if (!g->parent()) scheduleDestroy(g.get(), 0);
    flushDestroyed();
  }
  marked_.clear();
  delayed_.clear();
  // Whatever outlasted the rounds is deleted here without hooks. The root lists are emptied next,
  // so that they do not keep pointers to deleted objects.
  objects_.clear();
  for (auto& s : scenes_)
    s->roots_.clear();
}

}  // namespace qv
