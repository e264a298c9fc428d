#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {

// Interface layout of an object: where its rectangle sits inside its parent's rectangle.
// Anchors are fractions of the parent's rectangle (min = bottom-left corner of the anchor area,
// max = top-right); sizeDelta is what the rectangle adds to the anchor area; anchoredPosition
// moves the pivot away from the anchors' reference point. Units are canvas units (reference
// pixels), y up. The object's Transform scale applies around the pivot, to children too.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition;

  // Anchors and pivot at one point, with this size.
  void setFixed(Vec2 anchor, Vec2 size, Vec2 position = {});
  // Fills the parent, inset by `inset` on every side.
  void setStretch(float inset = 0);

  // The rectangle inside a parent rectangle (parent's space).
  Rect rectIn(const Rect& parent) const;
  static Rect layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                     Vec2 anchoredPosition);

  // Canvas-space rectangle from the last layout pass (drawing or hit testing).
  const Rect& canvasRect() const { return canvasRect_; }
  void setCanvasRect(const Rect& r) { canvasRect_ = r; }
  // The rectangle in the parent's layout space (before any scale) from the last layout pass,
  // the Transform's local position included: what scrollers compare with their content.
  const Rect& localRect() const { return localRect_; }
  void setLocalRect(const Rect& r) { localRect_ = r; }

 private:
  Rect canvasRect_;
  Rect localRect_;
};

}  // namespace qv
