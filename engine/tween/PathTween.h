#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace qv {

// Moves a point through linear waypoints, starting from the target's value when the tween
// starts. Time is shared out by length: the eased progress is a distance along the whole path,
// so the speed is the same on every segment whatever their lengths. With relative, waypoints
// are offsets from the start.
class PathTween : public Tween {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(const Vec3&)>;

  PathTween(Getter getter, Setter setter, std::vector<Vec3> waypoints, float duration,
            std::weak_ptr<void> target, bool hasTarget);

  // The point at eased progress e along the captured path (extrapolated past the ends).
  Vec3 pointAt(float e) const;

 protected:
  void captureStart() override;
  void render(float eased, float linear, int loop) override;

 private:
  Getter getter_;
  Setter setter_;
  std::vector<Vec3> waypoints_;
  std::vector<Vec3> points_;       // start + waypoints
  std::vector<float> cumulative_;  // length from the start to each point
};

}  // namespace qv
