#pragma once

#include "engine/render/WorldRenderer.h"
#include "engine/ui/Graphic.h"

namespace qv {

// Shows world figures inside the interface: the world renderers below this element (skeletons,
// sprites, particles, world text) are drawn in the element's place in the canvas order, around
// its centre, one local unit of this element being one canvas unit (times the interface scales
// above), sorted among themselves as the world pass would sort them. The world pass leaves them
// out. Colliders below keep their world places; figures shown here are not meant to be pressed.
// Masked sprites are not drawn.
class WorldView : public Graphic, public DrawsOwnSubtree {
 public:
  WorldView() { raycastTarget = false; }

  void draw(const UiDrawContext& ctx, const Rect& rect) override;
  // Quads drawn by the last draw.
  size_t drawnQuads() const { return drawn_; }

 private:
  WorldRenderer collector_;
  size_t drawn_ = 0;
};

}  // namespace qv
