#include "game/board/CameraHelper.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/board/BoardText.h"
#include "game/shared/GameStatic.h"

float CameraHelper::RoundRatio(int width, int height) {
  const double ratio = double(width) / double(height);
  // Work in hundredths; nearbyint rounds ties to even under the default rounding mode.
  return float(std::nearbyint(ratio * 100.0) / 100.0);
}

void CameraHelper::awake() {
  Singleton<CameraHelper>::awake();
  Measure(nullptr);
}

void CameraHelper::Measure(const qv::Camera* camera) {
  qv::Camera fallback;
  if (!camera) camera = qv::Camera::main();
  if (!camera) camera = &fallback;
  GameStatic::ScaleRatio = RoundRatio(camera->pixelWidth(), camera->pixelHeight());
  qv::Log::info("<color=rose>GameStatic.ScaleRatio " + BoardText::Float(GameStatic::ScaleRatio) +
                "</color>");
  qv::Vec3 corner = camera->viewportToWorldPoint({1, 1, 0});
  // The camera is centred on the origin: the corner's coordinates are the half extents.
  corner = corner - qv::Vec3(camera->position().x, camera->position().y, 0);
  WorldSize = {corner.x, corner.y};
  LeftWorldPoint = -corner.x;
  RightWorldPoint = corner.x;
  TopWorldPoint = corner.y;
  BotWorldPoint = -corner.y;
}

void CameraHelper::ApplyScaleRatio(float ratio, float worldHalfWidth) {
  if (ratio <= 0.5f) {
    GameStatic::ScaleTile = 0.55f;
    GameStatic::ScaleHero = 0.8f;
    GameStatic::HeroRadius = 0.45f;
    GameStatic::OffsetYByRatio = 0.2f;
  } else if (ratio <= 0.6f) {
    GameStatic::ScaleTile = 0.65f;
    GameStatic::HeroRadius = 0.5f;
    GameStatic::OffsetYByRatio = 0.0f;
  } else if (ratio <= 0.65f) {
    GameStatic::ScaleTile = 0.7f;
    GameStatic::HeroRadius = 0.6f;
    GameStatic::OffsetYByRatio = -0.1f;
  } else if (ratio <= 0.7f) {
    GameStatic::ScaleTile = 0.7f;
    GameStatic::HeroRadius = 0.6f;
    GameStatic::OffsetYByRatio = -0.2f;
  } else if (ratio <= 0.8f) {
    GameStatic::ScaleTile = 0.7f;
    qv::Log::info("vo day ha");
    GameStatic::HeroRadius = 0.6f;
    GameStatic::OffsetYByRatio = -0.2f;
  } else {
    // Wide screens: the board is 8 column spacings plus one tile wide (8 x 0.9 + 1 tile widths);
    // grow with the ratio as the narrower rows do, but never past the screen's width and never
    // so tall that it leaves the lower half of the screen (5 world units tall, 6 rows of 0.99).
    float tile = 0.7f;
    if (worldHalfWidth > 0) {
      const float fitWidth = (2.0f * worldHalfWidth * 0.96f) / (8.0f * 0.9f + 1.0f);
      tile = std::fmin(0.8f, fitWidth);
    }
    GameStatic::ScaleTile = tile;
    GameStatic::HeroRadius = 0.6f;
    GameStatic::OffsetYByRatio = 0.7f;
  }
}
