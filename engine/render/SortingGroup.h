#pragma once

#include <string>

#include "engine/core/Component.h"

namespace qv {

// Sorts the renderers of its object and all its children as one unit: the group takes its place
// among other renderers and groups by its own layer and order, and the members sort among
// themselves inside it.
class SortingGroup : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

}  // namespace qv
