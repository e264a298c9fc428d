/*
 * Flies an object to a target along a curve: each frame it steps forward along its heading and
 * turns that heading part of the way to the target, then a short tween closes the last gap.
 * MovingToTarget starts the coroutine, and IsBusy admits one flight at a time; a call made
 * meanwhile is dropped without running its callbacks.
 */
#include "game/effects/ObjectMoving.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Rotation about the view axis blended towards another by t along the shorter way.
float slerpAngle(float from, float to, float t) {
  // From 350 to 10 the difference is -340, which becomes 20, so the turn goes up through 360.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  if (t > 1) t = 1;
  if (t < 0) t = 0;
  return from + delta * t;
}
}  // namespace

void ObjectMoving::MovingToTarget(qv::Vec3 target, qv::GameObject* objectMoving, float speed,
                                  std::function<void()> OnCompleted,
                                  std::function<void()> OnUpdate) {
  if (IsBusy || !objectMoving) return;
  IsBusy = true;
  startRoutine(fly(target, qv::ObjRef<qv::GameObject>(objectMoving), speed, std::move(OnCompleted),
                   std::move(OnUpdate)));
}

qv::Routine ObjectMoving::fly(qv::Vec3 target, qv::ObjRef<qv::GameObject> object, float speed,
                              std::function<void()> onCompleted, std::function<void()> onUpdate) {
  qv::Vec3 p = object ? object->transform().position() : qv::Vec3{};
  float r = object ? object->transform().eulerAngles().z : 0.0f;
  for (;;) {
    // Looked up again after each wait, since the object can be destroyed between frames.
    qv::GameObject* go = object.get();
    if (!go) break;
    const float s = qv::Time::deltaTime() * speed;
    const qv::Vec3 cur = go->transform().position();
    const float dx = target.x - cur.x, dy = target.y - cur.y;
    // The flight ends within five steps of the target: at speed 600 and 0.02 s a step is 12, so
    // below 60 units.
    if (std::sqrt(dx * dx + dy * dy) < 5 * s) break;
    go->transform().setEulerAngles({0, 0, r});
    p = p + qv::Vec3(std::cos(r * kDegToRad) * s, std::sin(r * kDegToRad) * s, 0);
    go->transform().setPosition(p);
    const float angle = std::atan2(target.y - p.y, target.x - p.x) / kDegToRad;
    r = slerpAngle(r, angle, qv::Time::deltaTime() * 10);
    if (onUpdate) onUpdate();
    co_await qv::NextFrame{};
  }
  if (onCompleted) {
    // If the object is gone, the flight ends without the completion callback.
    if (qv::GameObject* go = object.get()) {
      qv::tween::move(go->transform(), target, 0.1f).onComplete(onCompleted);
    }
  }
  IsBusy = false;
}
