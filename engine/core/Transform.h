#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qv {

class GameObject;

// Position, rotation and scale of a game object, relative to its parent, and the hierarchy
// itself (parent, ordered children). World values use a 2D affine model: rotation about z only;
// the x and y Euler angles are kept as data (and summed along the chain) but do not rotate.
// z positions add up along the chain (scaled by the parent's z scale).
class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return gameObject_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(Vec3 degrees) { localEuler_ = degrees; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void setPosition(Vec3 world);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 worldDegrees);
  // Product of the scales along the chain (no skew from rotation).
  Vec3 lossyScale() const;
  void translate(Vec3 delta) { setPosition(position() + delta); }

  // Local point of this transform -> world, and back.
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 localToWorld(Vec3 local) const { return transformPoint(local); }
  Vec3 worldToLocal(Vec3 world) const { return inverseTransformPoint(world); }

  Transform* parent() const { return parent_; }
  Transform* root();
  // Moves this transform under parent (null = root of its scene). With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local values are. A child joins
  // its new parent's scene. Refuses (logs) to make an object its own ancestor.
  void setParent(Transform* parent, bool worldPositionStays = true);
  bool isChildOf(const Transform* ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  // A direct child by name, or a path of names separated by '/' ("a/b"). Finds inactive
  // children too. Null when absent.
  Transform* find(std::string_view nameOrPath) const;

 private:
  friend class GameObject;
  friend class SceneManager;
  // 2x3 affine of this transform in world space: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, z = 0, sz = 1;
  };
  Affine worldAffine() const;
  void detachFromSiblings();
  void attachLast();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Vec3 localEuler_{0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace qv
