#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {

// A world shape the pointer can hit. Shapes are in the object's local units (offset from its
// position), so they follow its position, rotation and scale. Where they sit in the drawing order
// comes from setSorting when it was called, else from the first renderer on the same object (a
// sprite or a skeleton), else "Default" / 0.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset) { offset_ = offset; }

  bool overlapPoint(Vec2 worldPoint) const;

  void setSorting(const std::string& layerName, int order);
  int sortingLayerRank() const;
  int sortingOrder() const;
  int sequence() const { return sequence_; }

  // Enabled colliders on active objects, in the order they were made.
  static const std::vector<Collider2D*>& all();

 protected:
  Collider2D();
  void onEnable() override;
  void onDisable() override;
  // The point in the collider's own frame (offset removed).
  virtual bool containsLocal(Vec2 local) const = 0;

 private:
  Vec2 offset_;
  std::optional<int> layerRank_;
  int order_ = 0;
  int sequence_ = 0;
};

}  // namespace qv
