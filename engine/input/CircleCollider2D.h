/*
 * A circle in local units around the collider's offset, so an uneven object scale makes it an
 * ellipse in the world.
 */
#pragma once

#include "engine/input/Collider2D.h"

namespace qv {

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius) { radius_ = radius; }

 protected:
  bool containsLocal(Vec2 p) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace qv
