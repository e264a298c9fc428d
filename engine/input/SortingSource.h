#pragma once

namespace qv {

// A component that draws in the world and so tells colliders on its object where they sit in the
// drawing order (sprite renderers, skeleton animations).
struct SortingSource {
  virtual ~SortingSource() = default;
  virtual int sortingLayerRank() const = 0;
  virtual int sortingOrderValue() const = 0;
};

}  // namespace qv
