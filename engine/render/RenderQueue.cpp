/*
 * Collects quads and mask rectangles, then draws the quads in key order. Drawing sorts indices,
 * converts the masks into separate clips in output pixels, and walks the order: unmasked quads go
 * straight to the renderer, masked runs are repeated under each clip. The lists stay filled after
 * drawing, so clear has to come before the next frame is collected.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <numeric>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace qv {

void RenderQueue::clear() {
  items_.clear();
  masks_.clear();
}

void RenderQueue::add(const SortKey& key, const Quad& quad) {
  items_.push_back({key, quad});
}

void RenderQueue::addMask(const Rect& worldRect) {
  if (worldRect.w > 0 && worldRect.h > 0) masks_.push_back(worldRect);
}

std::vector<size_t> RenderQueue::drawOrder() const {
  std::vector<size_t> order(items_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Sorting indices leaves items_ in the order of adding, so quad(index) stays valid for the
  // indices returned.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return items_[a].key < items_[b].key; });
  return order;
}

std::vector<Rect> RenderQueue::disjointUnion(const std::vector<Rect>& rects) {
  std::vector<Rect> out;
  for (const Rect& r : rects) {
    if (r.w <= 0 || r.h <= 0) continue;
    // Subtract every rectangle kept so far from r; what is left is new area.
    std::vector<Rect> pieces{r};
    for (const Rect& k : out) {
      std::vector<Rect> next;
      for (const Rect& p : pieces) {
        float ix0 = std::max(p.x, k.x), iy0 = std::max(p.y, k.y);
        float ix1 = std::min(p.x + p.w, k.x + k.w), iy1 = std::min(p.y + p.h, k.y + k.h);
        // Rectangles that only share an edge do not overlap, so p is kept whole.
        if (ix0 >= ix1 || iy0 >= iy1) {
          next.push_back(p);
          continue;
        }
        // The strips below and above take p's full width, the side ones only the overlap's height,
        // so no two share area. Cutting {1, 1, 2, 2} out of {0, 0, 4, 4} leaves strips of area 4,
        // 4, 2 and 2, which is 16 - 4.
        if (p.y < iy0) next.push_back({p.x, p.y, p.w, iy0 - p.y});                    // below
        if (iy1 < p.y + p.h) next.push_back({p.x, iy1, p.w, p.y + p.h - iy1});        // above
        if (p.x < ix0) next.push_back({p.x, iy0, ix0 - p.x, iy1 - iy0});              // left
        if (ix1 < p.x + p.w) next.push_back({ix1, iy0, p.x + p.w - ix1, iy1 - iy0});  // right
      }
      pieces.swap(next);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  return out;
}

void RenderQueue::draw(Renderer& renderer, const Camera& camera) {
  order_ = drawOrder();
  // Masks in output pixels, rounded the same way for every quad.
  std::vector<Rect> clips;
  for (const Rect& m : disjointUnion(masks_)) {
    // World y points up and output y down, so the output's top-left comes from the rectangle's y +
    // h edge.
    Vec2 tl = camera.worldToOutput({m.x, m.y + m.h});
    Vec2 br = camera.worldToOutput({m.x + m.w, m.y});
    clips.push_back({tl.x, tl.y, br.x - tl.x, br.y - tl.y});
  }
  auto drawItem = [&](const Item& item) {
    Vec2 out[4];
    for (int c = 0; c < 4; ++c)
      out[c] = camera.worldToOutput(item.quad.corners[c]);
    renderer.drawQuad(item.quad.texture, out, item.quad.uvs, item.quad.tint);
  };
  std::optional<Rect> savedClip = renderer.clip();
  size_t i = 0;
  while (i < order_.size()) {
    const Item& item = items_[order_[i]];
    if (item.quad.mask == SpriteMaskInteraction::None) {
      drawItem(item);
      ++i;
      continue;
    }
    // A run of masked quads is drawn once per mask piece; the pieces do not overlap, so each pixel
    // still sees the run in order.
    size_t end = i;
    // The run stops at the first unmasked quad, which must be drawn over all of the run.
    while (end < order_.size() && items_[order_[end]].quad.mask != SpriteMaskInteraction::None)
      ++end;
    for (const Rect& clip : clips) {
      renderer.setClip(clip);
      for (size_t j = i; j < end; ++j)
        drawItem(items_[order_[j]]);
    }
    renderer.setClip(savedClip);
    i = end;
  }
}

}  // namespace qv
