#pragma once

#include "engine/ui/LayoutGroup.h"

namespace qv {

// A LayoutGroup that places the children left to right.
class HorizontalLayout : public LayoutGroup {
 public:
  HorizontalLayout() : LayoutGroup(Axis::Horizontal) {}
};

}  // namespace qv
