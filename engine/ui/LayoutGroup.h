#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {

class RectTransform;

// Places the active children of its object in a row (HorizontalLayout) or a column
// (VerticalLayout) inside the object's rectangle less the padding, `spacing` apart, in hierarchy
// order (left to right, top to bottom). The canvas runs it at every layout pass, before the
// children are laid out, so the children's anchors, pivot-relative position and (where the
// group controls it) size are the group's to set.
//
// - childAlignment: where the row sits when it does not fill the rectangle, and where each child
//   sits across it.
// - childControlWidth / childControlHeight: the group sets that size of every child. Across the
//   row the child fills the inner rectangle; along it the children share the inner length
//   equally. Otherwise a child keeps its own size.
// - fitToChildren: the object's own length along the row becomes padding + children + spacing
//   (a scroller's content grows with its items).
class LayoutGroup : public Component {
 public:
  enum class Axis { Horizontal, Vertical };
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };

  float spacing = 0;
  Padding padding;
  Alignment childAlignment = Alignment::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool fitToChildren = false;

  Axis axis() const { return axis_; }

  // Length along the row that padding, children and spacing take (children at their own size).
  float preferredLength(const Rect& ownRect) const;
  // Resizes the object's own rectangle (inside its parent's rect) when fitToChildren is set.
  void fitSize(RectTransform& own, const Rect& parentRect) const;
  // Places the children inside the object's rectangle `ownRect` (the parent space of the
  // children).
  void arrange(const Rect& ownRect) const;

  // "UpperLeft" ... "LowerRight"; false for anything else.
  static bool parseAlignment(const std::string& name, Alignment& out);

 protected:
  explicit LayoutGroup(Axis axis) : axis_(axis) {}

 private:
  Axis axis_;
};

}  // namespace qv
