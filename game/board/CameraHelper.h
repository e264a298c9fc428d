#pragma once

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"

namespace qv {
class Camera;
}

// The screen's edges in world units, measured once when the app starts.
class CameraHelper : public qv::Singleton<CameraHelper> {
 public:
  float LeftWorldPoint = 0, RightWorldPoint = 0, TopWorldPoint = 0, BotWorldPoint = 0;
  qv::Vec2 WorldSize;

  // Measures from the given camera (the main camera when null; a 540 x 960 one without any).
  void Measure(const qv::Camera* camera = nullptr);

  // Board scale values by screen shape (ScaleTile, ScaleHero, HeroRadius, OffsetYByRatio).
  static void ApplyScaleRatio(float ratio, float worldHalfWidth);
  // Round to two decimals, ties to the even digit.
  static float RoundRatio(int width, int height);

 protected:
  void awake() override;
};
