#pragma once

#include "engine/input/Collider2D.h"

namespace qv {

// An axis-aligned rectangle in the object's frame (turns with the object).
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 size) { size_ = size; }

 protected:
  bool containsLocal(Vec2 p) const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace qv
