/*
 * Computes the world rectangle a mask covers, from its sprite or from its own size.
 */
#include "engine/render/SpriteMask.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace qv {

Rect SpriteMask::worldRect() const {
  Vec2 extent = sprite ? sprite->worldSize() : size;
  Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
  Vec3 scale = transform().lossyScale();
  Vec3 p = transform().position();
  float w = extent.x * scale.x, h = extent.y * scale.y;
  float x0 = p.x - pivot.x * w, y0 = p.y - pivot.y * h;
  float x1 = x0 + w, y1 = y0 + h;
  // A mirrored object has negative w or h, so the smaller corner becomes the origin.
  return {std::min(x0, x1), std::min(y0, y1), std::abs(w), std::abs(h)};
}

}  // namespace qv
