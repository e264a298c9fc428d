#pragma once

#include "engine/core/Component.h"

namespace qv {

// Engine-internal: the lifecycle transitions of one component, shared by GameObject, Engine and
// SceneManager so the rules live in one place.
struct ComponentHooks {
  // awake (once) and then onEnable if the component is enabled.
  static void awaken(Component& c);
  // onEnable unless already enabled; queues start.
  static void enable(Component& c);
  // onDisable if onEnable ran.
  static void disable(Component& c);
  // onDestroy if awake ran (once).
  static void destroyed(Component& c);
  static void stopRoutines(Component& c);
  static void expire(Component& c) { c.expire(); }
};

}  // namespace qv
