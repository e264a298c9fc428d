#pragma once

#include "engine/input/Collider2D.h"

namespace qv {

// A regular hexagon of the board's tiles. `radius` is centre to corner. Flat-topped (corners
// left and right, as tiles in columns sit) by default, or pointy-topped.
class HexagonCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius) { radius_ = radius; }
  bool flatTop() const { return flatTop_; }
  void setFlatTop(bool flat) { flatTop_ = flat; }

 protected:
  bool containsLocal(Vec2 p) const override;

 private:
  float radius_ = 0.5f;
  bool flatTop_ = true;
};

}  // namespace qv
