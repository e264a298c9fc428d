/*
 * Builds a placement by transforming the origin and two unit points; subtracting the origin leaves
 * axes free of translation.
 */
#include "engine/render/RendererComponent.h"

#include "engine/core/Transform.h"

namespace qv {

Placement RendererComponent::placementOf(const Transform& t) {
  Vec3 o = t.transformPoint({0, 0, 0});
  Vec3 x = t.transformPoint({1, 0, 0});
  Vec3 y = t.transformPoint({0, 1, 0});
  return Placement::fromAxes(o.xy(), (x - o).xy(), (y - o).xy());
}

}  // namespace qv
