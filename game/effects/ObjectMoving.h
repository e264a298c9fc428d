#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"

namespace qv {
class GameObject;
}

// A homing flight: the object flies forward along its heading and turns towards the target
// with a lag, then snaps onto it.
class ObjectMoving : public qv::Component {
 public:
  bool IsBusy = false;

  void MovingToTarget(qv::Vec3 target, qv::GameObject* objectMoving, float speed,
                      std::function<void()> OnCompleted, std::function<void()> OnUpdate);

 protected:
  void onDisable() override { IsBusy = false; }

 private:
  qv::Routine fly(qv::Vec3 target, qv::ObjRef<qv::GameObject> object, float speed,
                  std::function<void()> onCompleted, std::function<void()> onUpdate);
};
