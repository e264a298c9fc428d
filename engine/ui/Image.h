#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace qv {

// A sprite in an interface rectangle: stretched (simple), 9-sliced (corners keep their size,
// edges and centre stretch; borders from the sprite) or filled (only fillAmount of it shows,
// for bars). Without a sprite it is a plain rectangle of its colour.
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: from the left / bottom, 1: from the right / top
  float fillAmount = 1;

  void draw(const UiDrawContext& ctx, const Rect& rect) override;

  // Draws the part [u0, u1] x [v0, v1] (0..1 across the sprite, v from the top) over `rect`.
  static void drawPiece(const UiDrawContext& ctx, const Sprite* sprite, const Rect& rect, float u0,
                        float v0, float u1, float v1, Color tint);
};

}  // namespace qv
