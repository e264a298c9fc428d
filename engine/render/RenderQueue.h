#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SortKey.h"
#include "engine/render/Texture.h"

namespace qv {

class Camera;
class Renderer;

enum class SpriteMaskInteraction { None, VisibleInsideMask };

// One frame's world drawing: textured quads in world units, each with its sort key, and the
// rectangles of the frame's sprite masks. draw() sorts (stable: equal keys keep the order they
// were added in) and draws through the camera.
class RenderQueue {
 public:
  struct Quad {
    const Texture* texture = nullptr;  // null: plain colour
    // World corners: top-left, top-right, bottom-right, bottom-left of the picture.
    Vec2 corners[4];
    Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Color tint;
    SpriteMaskInteraction mask = SpriteMaskInteraction::None;
  };

  void clear();
  void add(const SortKey& key, const Quad& quad);
  // A mask's world rectangle. Masked quads show inside the union of the frame's masks; with no
  // mask they are hidden.
  void addMask(const Rect& worldRect);
  void draw(Renderer& renderer, const Camera& camera);

  // The back end the frame will be drawn with, for renderers that make textures as they submit
  // (world text); null when the queue is only collected.
  Renderer* renderer() const { return renderer_; }
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }

  size_t size() const { return items_.size(); }
  const Quad& quad(size_t index) const { return items_[index].quad; }
  // Indices of the quads in the order draw() draws them.
  std::vector<size_t> drawOrder() const;

  // Splits overlapping rectangles into disjoint ones covering the same area, so a clipped quad is
  // never drawn twice over one pixel.
  static std::vector<Rect> disjointUnion(const std::vector<Rect>& rects);

 private:
  struct Item {
    SortKey key;
    Quad quad;
  };
  std::vector<Item> items_;
  std::vector<Rect> masks_;
  std::vector<size_t> order_;
  Renderer* renderer_ = nullptr;
};

}  // namespace qv
