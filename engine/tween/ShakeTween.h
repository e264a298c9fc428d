#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace qv {

struct ShakeOptions {
  Vec3 strength{1, 1, 0};  // largest offset per axis
  int vibrato = 10;        // shakes per second
  float randomness = 90;   // degrees: how far each new direction may stray from a reversal
  bool snapping = false;   // round the written values to whole numbers
  bool fadeOut = true;     // the offsets shrink to nothing over the duration
};

// Shakes a Vec3 (position, Euler rotation or scale) around the value it had when the shake
// started, then puts it back exactly there. The shake points are drawn once, at the start, from
// the visual random stream. Each offset stays within the strength on every axis.
class ShakeTween : public Tween {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(const Vec3&)>;

  ShakeTween(Getter getter, Setter setter, float duration, ShakeOptions options,
             std::weak_ptr<void> target, bool hasTarget);

 protected:
  void captureStart() override;
  void render(float eased, float linear, int loop) override;

 private:
  Getter getter_;
  Setter setter_;
  ShakeOptions options_;
  Vec3 origin_;
  std::vector<Vec3> offsets_;  // offsets_[0] and the last are zero
};

}  // namespace qv
