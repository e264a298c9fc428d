/*
 * Forwards a component's queries to its game object and moves the component through its lifecycle.
 * Control passes from awaken() to enable(), which queues the component for Engine::runStarts();
 * disable() reverses only the enabling, not awake or start. Flags on the component record how far
 * it has come, and each is set before its hook is called, so a hook that calls back into these
 * functions does not run itself again.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace qv {

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::name() const {
  return gameObject_->name();
}
const std::string& Component::tag() const {
  return gameObject_->tag();
}
bool Component::compareTag(std::string_view tag) const {
  return gameObject_->compareTag(tag);
}
Engine* Component::engine() const {
  return gameObject_ ? gameObject_->engine() : nullptr;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // While the object is inactive only the flag changes; awaken() reads it when it runs.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || isDestroying()) return;
  if (enabled) {
    // awake() has to come before onEnable(), so a component not yet awoken goes through awaken(),
    // which ends in enable().
    if (!awoken_)
      ComponentHooks::awaken(*this);
    else
      ComponentHooks::enable(*this);
  } else {
    ComponentHooks::disable(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::requestDestroy(float delaySeconds) {
  if (Engine* e = engine()) e->scenes().scheduleDestroy(this, delaySeconds);
}

RoutineHandle Component::startRoutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::warning("Routine not started: \"" + (gameObject_ ? gameObject_->name() : std::string()) +
                 "\" is inactive");
    return {};
  }
  if (isDestroying()) return {};
  return engine()->routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
  if (Engine* e = engine()) e->routines().stop(handle);
}

void Component::stopAllRoutines() {
  ComponentHooks::stopRoutines(*this);
}

bool Component::isRoutineRunning(RoutineHandle handle) const {
  Engine* e = engine();
  return e && e->routines().isRunning(handle);
}

void ComponentHooks::awaken(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
  }
  // awake() may have disabled the component, deactivated its object or asked for its destruction,
  // so all three are tested after it.
  if (c.enabled_ && c.gameObject_->activeInHierarchy() && !c.isDestroying()) enable(c);
}

void ComponentHooks::enable(Component& c) {
  if (c.enabledCalled_) return;
  c.enabledCalled_ = true;
  c.onEnable();
  // start() runs once, so enabling a started component queues nothing. startQueued_ prevents a
  // second entry when the component is disabled and enabled again before the queue is run.
  if (!c.started_ && !c.startQueued_) {
    if (Engine* e = c.engine()) {
      c.startQueued_ = true;
      // An ObjRef rather than a pointer, since the component may be gone by the time runStarts()
      // reads the queue.
      e->startQueue_.push_back(ObjRef<Component>(&c));
    }
  }
}

void ComponentHooks::disable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  c.onDisable();
}

void ComponentHooks::destroyed(Component& c) {
  // Clearing awoken_ makes a second call return here.
  if (!c.awoken_) return;
  c.awoken_ = false;
  c.onDestroy();
}

void ComponentHooks::stopRoutines(Component& c) {
  if (c.routineCount_ <= 0) return;
  if (Engine* e = c.engine()) e->routines().stopAll(c);
}

}  // namespace qv
