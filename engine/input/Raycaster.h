#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace qv {

class GameObject;

// One object under a pointer and where it sits in the drawing order.
struct RaycastResult {
  GameObject* object = nullptr;
  // Larger draws later, i.e. on top: compared in this order.
  int group = 0;     // interface canvases are far above the world (kInterfaceGroup + their order)
  int layer = 0;     // sorting layer rank (world) or 0
  int order = 0;     // sorting order (world) or drawing index inside a canvas
  float depth = 0;   // world z: nearer the camera (smaller) wins
  int sequence = 0;  // last tie-breaker: made later wins
};

// Something that can say what lies under a screen point: the interface canvases and the world
// colliders. Raycasters register themselves with the event system while enabled.
class Raycaster {
 public:
  static constexpr int kWorldGroup = 0;
  static constexpr int kInterfaceGroup = 1 << 20;

  virtual ~Raycaster() = default;
  virtual void raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) = 0;

  // True when a is above b.
  static bool above(const RaycastResult& a, const RaycastResult& b);
};

}  // namespace qv
