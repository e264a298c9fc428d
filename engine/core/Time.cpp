/*
 * Hands each static call to the clock of the engine that is current at that moment, so this code
 * keeps no time of its own. After a change of current engine, the next call reads the new one.
 */
#include "engine/core/Time.h"

#include <cassert>

#include "engine/core/Engine.h"

namespace qv {

namespace {
Clock& clock() {
  Engine* engine = Engine::current();
  // A precondition of each function below: an engine must already be current.
  assert(engine && "Time needs a current engine");
  return engine->clock();
}
}  // namespace

float Time::deltaTime() {
  return clock().deltaTime();
}
float Time::unscaledDeltaTime() {
  return clock().unscaledDeltaTime();
}
float Time::fixedDeltaTime() {
  return clock().fixedDeltaTime();
}
double Time::time() {
  return clock().time();
}
double Time::unscaledTime() {
  return clock().unscaledTime();
}
double Time::realtimeSinceStartup() {
  return clock().realtimeSinceStartup();
}
uint64_t Time::frameCount() {
  return clock().frameCount();
}
float Time::timeScale() {
  return clock().timeScale();
}
void Time::setTimeScale(float scale) {
  clock().setTimeScale(scale);
}

}  // namespace qv
