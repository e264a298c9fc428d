#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace qv {

// Tweens one value of type T (float, Vec2, Vec3, Color) from the target's current value (read
// through the getter when the tween starts) to an end value, writing it through the setter.
template <typename T>
class ValueTween : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  ValueTween(Getter getter, Setter setter, T end, float duration, std::weak_ptr<void> target,
             bool hasTarget)
      : Tween(duration, std::move(target), hasTarget),
        getter_(std::move(getter)),
        setter_(std::move(setter)),
        end_(end),
        endParam_(end) {
    assert(setter_);
  }

  // A fixed start value instead of reading the getter (value tweens with no target).
  void setStartValue(const T& start) {
    start_ = start;
    startCaptured_ = true;
  }

  void makeFrom() override {
    if (!getter_ || !targetAlive()) return;
    T current = getter_();
    T from = relative_ ? tweenvalue::add(current, endParam_) : endParam_;
    start_ = from;
    end_ = current;
    startCaptured_ = true;
    setter_(from);
  }

 protected:
  void captureStart() override {
    if (startCaptured_) return;
    startCaptured_ = true;
    start_ = getter_ ? getter_() : T{};
    end_ = relative_ ? tweenvalue::add(start_, endParam_) : endParam_;
  }

  void render(float eased, float /*linear*/, int loop) override {
    if (loop > 0 && loopType() == LoopType::Incremental) {
      T step = tweenvalue::scale(tweenvalue::sub(end_, start_), static_cast<float>(loop));
      setter_(tweenvalue::lerp(tweenvalue::add(start_, step), tweenvalue::add(end_, step), eased));
      return;
    }
    setter_(tweenvalue::lerp(start_, end_, eased));
  }

 private:
  Getter getter_;
  Setter setter_;
  T start_{};
  T end_;
  T endParam_;
};

}  // namespace qv
