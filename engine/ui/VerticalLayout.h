#pragma once

#include "engine/ui/LayoutGroup.h"

namespace qv {

// A LayoutGroup that places the children top to bottom.
class VerticalLayout : public LayoutGroup {
 public:
  VerticalLayout() : LayoutGroup(Axis::Vertical) {}
};

}  // namespace qv
