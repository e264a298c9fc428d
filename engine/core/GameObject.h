#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace qv {

class Scene;
class SceneManager;

// A node of the scene: name, tag, active flag, a Transform (position in the hierarchy) and
// components. Objects are owned by the engine's scene manager; code holds raw pointers for the
// current frame and ObjRef<GameObject> across frames.
class GameObject final : public Object {
 public:
  // Creates an active object at the root of the current engine's active scene.
  static GameObject* create(std::string name = "GameObject");
  // ... at the root of the given scene.
  static GameObject* create(std::string name, Scene& scene);
  // ... as the last child of parent (in the parent's scene); null parent = active scene root.
  static GameObject* create(std::string name, Transform* parent);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;
  int childCount() const { return transform_.childCount(); }
  GameObject* child(int index) const;
  // Child by name or path "a/b" (inactive ones too); null when absent.
  GameObject* findChild(std::string_view nameOrPath) const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs awake (first time) and onEnable on the components of every object that
  // becomes active in the hierarchy, parents first; deactivating runs onDisable and stops their
  // routines.
  void setActive(bool active);

  Scene* scene() const { return scene_; }
  Engine* engine() const;

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from qv::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first. Inactive objects are skipped unless
  // includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](const GameObject& g) {
      found = g.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](const GameObject& g) {
      for (T* t : g.getComponents<T>())
        out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then its ancestors.
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent())
      if (T* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finding in every loaded scene of the current engine (the persistent one included). Objects
  // waiting for destruction are skipped.
  // Active object by name, or by path "root/child/...".
  static GameObject* find(std::string_view nameOrPath);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
  template <class T>
  static T* findObjectOfType(bool includeInactive = false) {
    for (GameObject* g : allObjects(includeInactive))
      if (T* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  static std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* g : allObjects(includeInactive))
      for (T* t : g->getComponents<T>())
        out.push_back(t);
    return out;
  }
  // Every live object of the current engine's loaded scenes, in creation order.
  static std::vector<GameObject*> allObjects(bool includeInactive = true);

 protected:
  void requestDestroy(float delaySeconds) override;

 private:
  friend class SceneManager;
  friend class Transform;
  friend class Component;
  friend class Engine;
  GameObject(std::string name, Scene* scene);

  void attach(std::unique_ptr<Component> component);
  // Pre-order walk; fn returns false to stop.
  template <class Fn>
  bool visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_.children())
      if (!c->gameObject()->visit(includeInactive, fn)) return false;
    return true;
  }
  // Recomputes activeInHierarchy for this subtree and runs the hooks of what changed.
  void refreshActive();
  void activateComponents();
  void deactivateComponents();
  void setSceneRecursive(Scene* scene);

  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dead_ = false;  // removed from the world at the end of this frame's destruction
};

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}

}  // namespace qv
