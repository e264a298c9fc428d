/*
 * Turns a sprite component into tinted quads for the render queue and measures the world rectangle
 * it covers. QuadBuilder makes the corners from the object's placement; submit() adds the mask
 * setting.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace qv {

void SpriteRenderer::submit(RenderQueue& queue, const SortKey& key) {
  if (!sprite || color.a <= 0) return;
  Placement at = placementOf(transform());
  if (drawMode == DrawMode::Sliced) {
    if (sprite->hasBorder()) {
      // The member vector is reused between calls, so leftovers must go first.
      pieces_.clear();
      QuadBuilder::sliced(*sprite, size, at, color, pieces_);
      for (auto& q : pieces_) {
        q.mask = maskInteraction;
        queue.add(key, q);
      }
      return;
    }
    // Without borders a sliced sprite is the whole sprite stretched to size.
    Vec2 s = sprite->worldSize();
    // Size 3 over a 1.5 unit wide sprite doubles the axis; a zero-sized sprite collapses instead
    // of dividing by zero.
    at.axisX = at.axisX * (s.x > 0 ? size.x / s.x : 0.f);
    at.axisY = at.axisY * (s.y > 0 ? size.y / s.y : 0.f);
  }
  RenderQueue::Quad q = QuadBuilder::sprite(*sprite, at, color, flipX, flipY);
  q.mask = maskInteraction;
  queue.add(key, q);
}

Rect SpriteRenderer::bounds() const {
  if (!sprite) return {};
  RenderQueue::Quad q = QuadBuilder::sprite(*sprite, placementOf(transform()), color, flipX, flipY);
  float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
  for (const Vec2& c : q.corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace qv
