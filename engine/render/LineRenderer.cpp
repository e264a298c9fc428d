/*
 * Turns a two-point line into quads for the render queue, while update scrolls the texture offset
 * that submit then uses. The quad buffer is a member, so clearing it keeps its capacity for the
 * next submit.
 */
#include "engine/render/LineRenderer.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace qv {

Vec2 LineRenderer::worldStart() const {
  return useWorldSpace ? points_[0].xy() : transform().transformPoint(points_[0]).xy();
}

Vec2 LineRenderer::worldEnd() const {
  return useWorldSpace ? points_[1].xy() : transform().transformPoint(points_[1]).xy();
}

void LineRenderer::update() {
  if (scrollSpeed != 0) {
    // Kept small so float precision does not wear away on a line that scrolls for hours.
    textureOffset = std::fmod(textureOffset - scrollSpeed * Time::deltaTime(), 1.f);
  }
}

void LineRenderer::submit(RenderQueue& queue, const SortKey& key) {
  if (color.a <= 0) return;
  pieces_.clear();
  bool tile = texture && textureMode == TextureMode::Tile;
  QuadBuilder::line(worldStart(), worldEnd(), width, texture.get(), tile ? textureTilesPerUnit : 0,
                    tile ? textureOffset : 0, color, pieces_);
  for (const auto& q : pieces_)
    queue.add(key, q);
}

}  // namespace qv
