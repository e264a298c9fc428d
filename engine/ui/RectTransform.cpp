/*
 * Resolves anchors, pivot and offsets against a parent rectangle; the setters only fill in the
 * fields that rectIn later reads.
 */
#include "engine/ui/RectTransform.h"

namespace qv {

void RectTransform::setFixed(Vec2 anchor, Vec2 size, Vec2 position) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = position;
}

void RectTransform::setStretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // Both sides lose the inset: 10 in a parent 200 wide gives -20, so 180 remains.
  sizeDelta = {-2 * inset, -2 * inset};
  anchoredPosition = {};
}

Rect RectTransform::rectIn(const Rect& parent) const {
  return layout(parent, anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition);
}

Rect RectTransform::layout(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 sizeDelta,
                           Vec2 anchoredPosition) {
  Vec2 lo{parent.x + parent.w * aMin.x, parent.y + parent.h * aMin.y};
  Vec2 hi{parent.x + parent.w * aMax.x, parent.y + parent.h * aMax.y};
  Vec2 size = (hi - lo) + sizeDelta;
  // The pivot picks the matching point of the anchor area, so a change of sizeDelta grows the
  // rectangle around its pivot.
  Vec2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  Vec2 pivotAt = reference + anchoredPosition;
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

}  // namespace qv
