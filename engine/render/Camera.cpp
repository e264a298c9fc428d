/*
 * Converts points between world, viewport, screen and output space from three pieces of state: the
 * pixel size, the orthographic size and the position. Screen conversions are chained through the
 * viewport, while output conversions go directly by pixels per unit and flip y. The main camera is
 * a plain pointer that the class does not own.
 */
#include "engine/render/Camera.h"

#include <cassert>

namespace qv {

namespace {
Camera* gMain = nullptr;
}

// Starting from 1 x 1 keeps the aspect ratio valid even if the size passed in is rejected.
Camera::Camera(int pixelWidth, int pixelHeight) : pixelWidth_(1), pixelHeight_(1) {
  setPixelSize(pixelWidth, pixelHeight);
}

void Camera::setPixelSize(int width, int height) {
  // A minimised window reports 0: keep the last usable size rather than divide by zero.
  if (width > 0 && height > 0) {
    pixelWidth_ = width;
    pixelHeight_ = height;
  }
}

void Camera::setOrthographicSize(float halfHeight) {
  assert(halfHeight > 0);
  orthographicSize_ = halfHeight;
}

Rect Camera::worldBounds() const {
  float hw = halfWidth();
  return {position_.x - hw, position_.y - orthographicSize_, 2 * hw, 2 * orthographicSize_};
}

Vec2 Camera::screenToViewport(Vec2 s) const {
  return {s.x / float(pixelWidth_), s.y / float(pixelHeight_)};
}

Vec2 Camera::viewportToScreen(Vec2 v) const {
  return {v.x * float(pixelWidth_), v.y * float(pixelHeight_)};
}

// Maps 0..1 to -1..1 and scales by the half extents. With 540 x 960 pixels and size 5, halfWidth
// is 2.8125, so viewport x = 1 lies 2.8125 units right of the position.
Vec2 Camera::viewportToWorld(Vec2 v) const {
  return {position_.x + (v.x * 2 - 1) * halfWidth(),
          position_.y + (v.y * 2 - 1) * orthographicSize_};
}

Vec2 Camera::worldToViewport(Vec2 w) const {
  return {((w.x - position_.x) / halfWidth() + 1) * 0.5f,
          ((w.y - position_.y) / orthographicSize_ + 1) * 0.5f};
}

Vec2 Camera::screenToWorld(Vec2 s) const {
  return viewportToWorld(screenToViewport(s));
}

Vec2 Camera::worldToScreen(Vec2 w) const {
  return viewportToScreen(worldToViewport(w));
}

// At 540 x 960 and size 5 there are 96 pixels per unit, so a point one unit above the position
// lands at (270, 384).
Vec2 Camera::worldToOutput(Vec2 w) const {
  float ppu = pixelsPerUnit();
  return {(w.x - position_.x) * ppu + float(pixelWidth_) * 0.5f,
          float(pixelHeight_) * 0.5f - (w.y - position_.y) * ppu};
}

Vec2 Camera::outputToWorld(Vec2 o) const {
  float ppu = pixelsPerUnit();
  return {(o.x - float(pixelWidth_) * 0.5f) / ppu + position_.x,
          (float(pixelHeight_) * 0.5f - o.y) / ppu + position_.y};
}

Camera* Camera::main() {
  return gMain;
}
void Camera::setMain(Camera* camera) {
  gMain = camera;
}

}  // namespace qv
