#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class GameObject;
class SceneManager;

// A loaded (or formerly loaded) scene: a name and its root objects in order. Scenes are owned by
// the scene manager; a Scene& stays valid for the engine's life, and reads as not loaded once
// the scene has been unloaded.
class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  // The scene that holds objects kept across scene changes.
  bool isPersistent() const { return persistent_; }
  // Unique per engine; a scene loaded again gets a new one.
  uint64_t handle() const { return handle_; }
  // Root objects in sibling order (objects waiting for destruction included until the end of
  // the frame).
  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  SceneManager& manager() const { return *manager_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  Scene(SceneManager& manager, std::string name, uint64_t handle, bool persistent)
      : manager_(&manager), name_(std::move(name)), handle_(handle), persistent_(persistent) {}

  SceneManager* manager_;
  std::string name_;
  uint64_t handle_;
  bool persistent_;
  bool loaded_ = true;
  std::vector<GameObject*> roots_;
};

}  // namespace qv
