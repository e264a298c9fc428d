/*
 * Reads the starting angle once, then advances y by frame time each update.
 */
#include "game/effects/Rotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void Rotate::start() {
  angle = transform().eulerAngles();
}

void Rotate::update() {
  angle.y += 100.0f * qv::Time::deltaTime();
  transform().setEulerAngles(angle);
}
