#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/render/QuadBuilder.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/SortKey.h"

namespace qv {

// Base of the components that draw in the world (sprites, lines, particles). Each has a sorting
// layer (by name, see SortingLayers) and an order within it; WorldRenderer walks the scenes and
// asks every enabled one on an active object to submit its quads.
class RendererComponent : public Component {
 public:
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  // Adds this frame's quads; key already holds the groups above and this renderer's own level.
  virtual void submit(RenderQueue& queue, const SortKey& key) = 0;

  // The object's world placement (position, rotation, scale and any shear from its parents).
  static Placement placementOf(const Transform& transform);

 private:
  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;
};

}  // namespace qv
