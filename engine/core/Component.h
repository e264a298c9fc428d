#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace qv {

class GameObject;
class Transform;
class Engine;

// A behaviour attached to a game object. Override the hooks you need; the engine calls them in
// this order (see Engine::runFrame for the whole frame):
// - awake: once, when the component is added to an object that is active in the hierarchy, or
//   otherwise when the object first becomes active in the hierarchy.
// - onEnable: right after awake, and again every time the component becomes enabled and its
//   object active in the hierarchy.
// - start: once, before the component's first update, in the start phase of the frame in which
//   it would first update (components added during a frame start on the next frame). A component
//   that is disabled until later starts in the frame after it is enabled.
// - fixedUpdate: once per whole 0.02 s step of game time accumulated, before update.
// - update, then lateUpdate: once per frame while enabled and active in the hierarchy.
// - onDisable: when the component is disabled, or its object or any ancestor is deactivated,
//   and before onDestroy if it was enabled then.
// - onDestroy: at the end-of-frame destruction, if awake has run.
// Routines started on a component stop when it is destroyed or its object becomes inactive.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view tag) const;
  Engine* engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

  // Starts a routine owned by this component (runs it up to its first wait at once). Starting
  // on a component whose object is inactive logs a warning and returns an empty handle.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineHandle handle) const;

 protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  void requestDestroy(float delaySeconds) override;

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Engine;
  friend struct ComponentHooks;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool startQueued_ = false;
  int routineCount_ = 0;
};

}  // namespace qv

// GameObject.h needs Component complete; it also defines Component::getComponent.
#include "engine/core/GameObject.h"
