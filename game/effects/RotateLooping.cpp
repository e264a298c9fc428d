/*
 * Finds the sprite renderer once on awake, then turns its local z angle by elapsed time on each
 * update.
 */
#include "game/effects/RotateLooping.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

void RotateLooping::awake() {
  spriteRenderer = gameObject()->getComponent<qv::SpriteRenderer>();
}

void RotateLooping::update() {
  // An object without a sprite is left alone.
  if (!spriteRenderer) return;
  qv::Transform& t = spriteRenderer->transform();
  qv::Vec3 e = t.localEulerAngles();
  e.z += RotateSpeed * qv::Time::deltaTime();
  t.setLocalEulerAngles(e);
}
