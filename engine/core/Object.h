#pragma once

#include <cstdint>
#include <memory>

namespace qv {

// Base of everything the engine can destroy (game objects and components). The life token is a
// weak pointer that expires the moment the object is really destroyed, so weak handles and tweens
// can tell a dead target from a live one without owning it.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::weak_ptr<void> lifeToken() const { return life_; }
  // Unique per process, never reused.
  uint64_t instanceId() const { return id_; }
  // True between destroy() and the end-of-frame destruction.
  bool isDestroying() const { return destroying_; }

  // Deferred destruction: the object goes at the end of the current frame, or at the end of the
  // first frame whose game time reaches now + delaySeconds. Destroying a game object destroys its
  // children; destroying a component removes it from its object. Null is ignored.
  static void destroy(Object* object, float delaySeconds = 0.f);

 protected:
  // Expires the life token; called by the engine when the object really dies.
  void expire() { life_.reset(); }
  virtual void requestDestroy(float delaySeconds) = 0;

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Component;
  std::shared_ptr<int> life_;
  uint64_t id_;
  bool destroying_ = false;
};

// Short form used all over game code.
inline void destroy(Object* object, float delaySeconds = 0.f) {
  Object::destroy(object, delaySeconds);
}

}  // namespace qv
