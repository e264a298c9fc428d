#pragma once

#include "engine/core/Math.h"

namespace qv {

// The orthographic 2D camera. It shows `orthographicSize` world units above and below its
// position (5 by default, so 10 units from the bottom edge to the top); the visible width
// follows the output's aspect ratio.
//
// Spaces:
//   world     units, y up;
//   screen    output pixels, origin bottom-left, y up, (width, height) = top-right corner;
//   viewport  0..1 across the output, (0, 0) bottom-left, (1, 1) top-right;
//   output    what the back ends draw in: pixels, origin top-left, y down.
class Camera {
 public:
  static constexpr float kDefaultOrthographicSize = 5;

  Camera(int pixelWidth = 540, int pixelHeight = 960);

  // Follows the output: call when the window or drawable size changes.
  void setPixelSize(int width, int height);
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  float aspect() const { return float(pixelWidth_) / float(pixelHeight_); }

  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float halfHeight);
  float halfWidth() const { return orthographicSize_ * aspect(); }
  Vec2 position() const { return position_; }
  void setPosition(Vec2 centre) { position_ = centre; }
  // Screen pixels per world unit (the same along both axes).
  float pixelsPerUnit() const { return float(pixelHeight_) / (2 * orthographicSize_); }
  // The visible world rectangle.
  Rect worldBounds() const;

  Vec2 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec2 world) const;
  Vec2 viewportToWorld(Vec2 viewport) const;
  Vec2 worldToViewport(Vec2 world) const;
  Vec2 screenToViewport(Vec2 screen) const;
  Vec2 viewportToScreen(Vec2 viewport) const;
  // With depth: z passes through unchanged, as for an orthographic camera.
  Vec3 screenToWorldPoint(Vec3 screen) const {
    return {screenToWorld(screen.xy()).x, screenToWorld(screen.xy()).y, screen.z};
  }
  Vec3 worldToScreenPoint(Vec3 world) const {
    return {worldToScreen(world.xy()).x, worldToScreen(world.xy()).y, world.z};
  }
  Vec3 viewportToWorldPoint(Vec3 viewport) const {
    return {viewportToWorld(viewport.xy()).x, viewportToWorld(viewport.xy()).y, viewport.z};
  }
  Vec3 worldToViewportPoint(Vec3 world) const {
    return {worldToViewport(world.xy()).x, worldToViewport(world.xy()).y, world.z};
  }

  Vec2 worldToOutput(Vec2 world) const;
  Vec2 outputToWorld(Vec2 output) const;
  // An SDL window pixel (top-left origin, y down) to a screen point, and back.
  Vec2 outputToScreen(Vec2 output) const { return {output.x, float(pixelHeight_) - output.y}; }
  Vec2 screenToOutput(Vec2 screen) const { return {screen.x, float(pixelHeight_) - screen.y}; }

  // The camera the app renders with (null until the app has one).
  static Camera* main();
  static void setMain(Camera* camera);

 private:
  int pixelWidth_, pixelHeight_;
  float orthographicSize_ = kDefaultOrthographicSize;
  Vec2 position_;
};

}  // namespace qv
