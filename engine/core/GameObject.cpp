/*
 * Passes creation and destruction of scene nodes on to the SceneManager that owns them, and
 * handles activation and component attachment itself. A change of activeSelf_ flows through
 * refreshActive, which recomputes activeInHierarchy_ down the subtree and then runs the
 * components' awaken, enable or disable hooks. The static lookups draw on allObjects, so they
 * share one filter and one order, that of the manager's object list.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/ComponentHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace qv {

namespace {
SceneManager& currentScenes() {
  Engine* engine = Engine::current();
  assert(engine && "creating or finding objects needs a current engine");
  return engine->scenes();
}
}  // namespace

GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), transform_(*this), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name) {
  return currentScenes().createObject(std::move(name), nullptr, nullptr);
}

GameObject* GameObject::create(std::string name, Scene& scene) {
  return scene.manager().createObject(std::move(name), &scene, nullptr);
}

// The manager comes from the parent's scene, so the child joins the parent's engine even while
// another engine is current.
GameObject* GameObject::create(std::string name, Transform* parent) {
  if (parent)
    return parent->gameObject()->scene()->manager().createObject(std::move(name), nullptr, parent);
  return create(std::move(name));
}

GameObject* GameObject::parent() const {
  return transform_.parent() ? transform_.parent()->gameObject() : nullptr;
}

GameObject* GameObject::child(int index) const {
  Transform* t = transform_.child(index);
  return t ? t->gameObject() : nullptr;
}

GameObject* GameObject::findChild(std::string_view nameOrPath) const {
  Transform* t = transform_.find(nameOrPath);
  return t ? t->gameObject() : nullptr;
}

Engine* GameObject::engine() const {
  return scene_ ? &scene_->manager().engine() : nullptr;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive();
}

void GameObject::refreshActive() {
  // Snapshot first: hooks may add children, which then take their state from their parent.
  std::vector<GameObject*> subtree;
  // Inactive objects are included, since they are the ones an activation has to reach.
  visit(true, [&](const GameObject& g) {
    subtree.push_back(const_cast<GameObject*>(&g));
    return true;
  });
  for (GameObject* g : subtree) {
    GameObject* p = g->parent();
    // Parents precede children in the snapshot, so the parent's flag is already up to date: with
    // the parent now off, a child whose activeSelf_ is true gets true && false, hence false.
    bool now = g->activeSelf_ && (!p || p->activeInHierarchy_);
    if (now == g->activeInHierarchy_) continue;
    g->activeInHierarchy_ = now;
    if (g->dead_) continue;
    if (now)
      g->activateComponents();
    else
      g->deactivateComponents();
  }
}

void GameObject::activateComponents() {
  // Index and size are checked again each round because a hook may add components and reallocate
  // the vector; the loop ends early if a hook deactivates this object.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component& c = *components_[i];
    if (c.isDestroying()) continue;
    if (!c.awoken_)
      ComponentHooks::awaken(c);
    else if (c.enabled_)
      ComponentHooks::enable(c);
  }
}

void GameObject::deactivateComponents() {
  for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
    Component& c = *components_[i];
    ComponentHooks::disable(c);
    ComponentHooks::stopRoutines(c);
  }
}

void GameObject::setSceneRecursive(Scene* scene) {
  visit(true, [&](const GameObject& g) {
    const_cast<GameObject&>(g).scene_ = scene;
    return true;
  });
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // Set before awaken, because a component's getComponent reads gameObject_.
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // On an inactive object awaken waits for activateComponents, at the first activation.
  if (activeInHierarchy_ && !dead_ && !isDestroying()) ComponentHooks::awaken(*c);
}

void GameObject::requestDestroy(float delaySeconds) {
  if (Engine* e = engine()) e->scenes().scheduleDestroy(this, delaySeconds);
}

GameObject* GameObject::find(std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  std::string_view head = nameOrPath.substr(0, slash);
  for (GameObject* g : allObjects(false)) {
    if (slash == std::string_view::npos) {
      if (g->name_ == nameOrPath) return g;
    } else if (!g->parent() && g->name_ == head) {
      // For "a/b/c" a root named a is asked for "b/c"; since findChild also returns inactive
      // objects, the result is checked before it counts.
      GameObject* c = g->findChild(nameOrPath.substr(slash + 1));
      if (c && c->activeInHierarchy_) return c;
    }
  }
  return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
  for (GameObject* g : allObjects(false))
    if (g->tag_ == tag) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* g : allObjects(false))
    if (g->tag_ == tag) out.push_back(g);
  return out;
}

std::vector<GameObject*> GameObject::allObjects(bool includeInactive) {
  std::vector<GameObject*> out;
  Engine* engine = Engine::current();
  // Without a current engine the lookups find nothing instead of asserting.
  if (!engine) return out;
  for (const auto& g : engine->scenes().objects()) {
    if (g->dead_ || g->isDestroying() || !g->scene_ || !g->scene_->isLoaded()) continue;
    if (!includeInactive && !g->activeInHierarchy_) continue;
    out.push_back(g.get());
  }
  return out;
}

}  // namespace qv
