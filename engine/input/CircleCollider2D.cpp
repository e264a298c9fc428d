/*
 * Compares squared lengths, which saves a square root; the rim counts as inside.
 */
#include "engine/input/CircleCollider2D.h"

namespace qv {

bool CircleCollider2D::containsLocal(Vec2 p) const {
  return p.x * p.x + p.y * p.y <= radius_ * radius_;
}

}  // namespace qv
