#include "engine/input/HexagonCollider2D.h"

#include <cmath>

namespace qv {

bool HexagonCollider2D::containsLocal(Vec2 p) const {
  constexpr float kSqrt3 = 1.7320508f;
  float x = std::fabs(flatTop_ ? p.x : p.y);
  float y = std::fabs(flatTop_ ? p.y : p.x);
  // Flat-topped: within the top and bottom edges, and inside the slanted side edges.
  return x <= radius_ && y <= radius_ * kSqrt3 / 2 && kSqrt3 * x + y <= kSqrt3 * radius_;
}

}  // namespace qv
