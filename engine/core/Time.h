#pragma once

#include <cstdint>

namespace qv {

// Time of the current engine (Engine::current()), for components. Inside fixedUpdate,
// deltaTime() reads the fixed step.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static uint64_t frameCount();
  static float timeScale();
  static void setTimeScale(float scale);
};

}  // namespace qv
