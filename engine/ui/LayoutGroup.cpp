/*
 * Computes child rectangles for a row or column and writes them back as anchors, size and
 * position, so the ordinary RectTransform layout reproduces them. fitSize works on the group's own
 * rectangle and arrange on its children, so fitting has to come first for the children to be
 * placed in the final size. Both measure the same filtered child list.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace qv {

namespace {

// Inactive children and those without a RectTransform take neither space nor spacing.
std::vector<RectTransform*> laidOutChildren(const GameObject* g) {
  std::vector<RectTransform*> out;
  for (int i = 0; i < g->childCount(); ++i) {
    GameObject* c = g->child(i);
    if (!c->activeSelf()) continue;
    if (auto* rt = c->getComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

// Fractions of the free space left of / above the children.
float horizontalFraction(LayoutGroup::Alignment a) {
  // Relies on the enum running row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 gives 1
  // (all free space on the left) and 5 / 3 = 1 gives 0.5 vertically.
  return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
float verticalFraction(LayoutGroup::Alignment a) {
  return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace

bool LayoutGroup::parseAlignment(const std::string& name, Alignment& out) {
  // Must stay in the order of the Alignment enum, because the index is cast to it.
  static const std::array<const char*, 9> kNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) {
      out = static_cast<Alignment>(i);
      return true;
    }
  }
  return false;
}

float LayoutGroup::preferredLength(const Rect& ownRect) const {
  auto children = laidOutChildren(gameObject());
  bool horizontal = axis_ == Axis::Horizontal;
  float length = horizontal ? padding.left + padding.right : padding.top + padding.bottom;
  for (RectTransform* rt : children) {
    Rect r = rt->rectIn(ownRect);
    length += horizontal ? r.w : r.h;
  }
  if (children.size() > 1) length += spacing * static_cast<float>(children.size() - 1);
  return length;
}

void LayoutGroup::fitSize(RectTransform& own, const Rect& parentRect) const {
  if (!fitToChildren) return;
  float length = preferredLength(own.rectIn(parentRect));
  if (axis_ == Axis::Horizontal) {
    // Stretched anchors already supply part of the length, so only the rest goes into sizeDelta.
    // With anchors 0 to 1, a parent 300 wide and a length of 500, it becomes 200.
    own.sizeDelta.x = length - (own.anchorMax.x - own.anchorMin.x) * parentRect.w;
  } else {
    own.sizeDelta.y = length - (own.anchorMax.y - own.anchorMin.y) * parentRect.h;
  }
}

void LayoutGroup::arrange(const Rect& ownRect) const {
  auto children = laidOutChildren(gameObject());
  if (children.empty()) return;
  const bool horizontal = axis_ == Axis::Horizontal;
  const Rect inner{ownRect.x + padding.left, ownRect.y + padding.bottom,
                   std::max(0.f, ownRect.w - padding.left - padding.right),
                   std::max(0.f, ownRect.h - padding.top - padding.bottom)};
  const float n = static_cast<float>(children.size());
  // The gaps come off before the division: three children in 320 with spacing 10 get (320 - 20) /
  // 3 = 100 each. Spacing wider than the rectangle gives 0, not a negative size.
  const float shared = std::max(0.f, ((horizontal ? inner.w : inner.h) - spacing * (n - 1)) / n);

  std::vector<Vec2> sizes;
  float block = spacing * (n - 1);
  for (RectTransform* rt : children) {
    Rect r = rt->rectIn(ownRect);
    Vec2 size{r.w, r.h};
    if (childControlWidth) size.x = horizontal ? shared : inner.w;
    if (childControlHeight) size.y = horizontal ? inner.h : shared;
    block += horizontal ? size.x : size.y;
    sizes.push_back(size);
  }

  const float hf = horizontalFraction(childAlignment), vf = verticalFraction(childAlignment);
  const float innerTop = inner.y + inner.h;
  // A block longer than the inner rectangle makes the free space negative, so a centred row
  // overflows equally on both sides and a right-aligned one to the left.
  float x = inner.x + (inner.w - block) * hf;     // row: the next child's left edge
  float top = innerTop - (inner.h - block) * vf;  // column: the next child's top edge
  for (size_t i = 0; i < children.size(); ++i) {
    RectTransform* rt = children[i];
    Vec2 size = sizes[i];
    Rect r;
    if (horizontal) {
      r = {x, innerTop - (inner.h - size.y) * vf - size.y, size.x, size.y};
      x += size.x + spacing;
    } else {
      r = {inner.x + (inner.w - size.x) * hf, top - size.y, size.x, size.y};
      top -= size.y + spacing;
    }
    // Anchored at the bottom-left corner of the group's rectangle.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = size;
    // With both anchors at the corner, anchoredPosition is the pivot's distance from it. A child
    // at x 30, 100 wide, pivot 0.5, in a group at x 10 gets 30 + 50 - 10 = 70.
    rt->anchoredPosition = {r.x + size.x * rt->pivot.x - ownRect.x,
                            r.y + size.y * rt->pivot.y - ownRect.y};
  }
}

}  // namespace qv
