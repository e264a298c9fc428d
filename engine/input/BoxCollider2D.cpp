/*
 * Tests a point against a box centred on the origin by comparing half sizes, edges included.
 */
#include "engine/input/BoxCollider2D.h"

#include <cmath>

namespace qv {

bool BoxCollider2D::containsLocal(Vec2 p) const {
  return std::fabs(p.x) <= size_.x / 2 && std::fabs(p.y) <= size_.y / 2;
}

}  // namespace qv
