#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenManager.h"

// Factories for tweens on any value. Each takes a getter and a setter plus the target's liveness
// token (Object::lifeToken() for engine objects): the tween never calls them once the token has
// expired. The tween is added to TweenManager::global() and starts on the next update.
namespace qv::tween {

template <typename T>
using Getter = std::function<T()>;
template <typename T>
using Setter = std::function<void(const T&)>;

TweenHandle to(Getter<float> get, Setter<float> set, float end, float duration,
               std::weak_ptr<void> target);
TweenHandle to(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration,
               std::weak_ptr<void> target);
TweenHandle to(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration,
               std::weak_ptr<void> target);
TweenHandle to(Getter<Color> get, Setter<Color> set, Color end, float duration,
               std::weak_ptr<void> target);

// Colour (all four channels) and alpha-only fades on anything with a colour.
TweenHandle color(Getter<Color> get, Setter<Color> set, Color end, float duration,
                  std::weak_ptr<void> target);
// Changes only the alpha; the other channels are read back at every step, so a colour change
// made meanwhile is kept.
TweenHandle fade(Getter<Color> get, Setter<Color> set, float alpha, float duration,
                 std::weak_ptr<void> target);

// Linear waypoints from the current value; time is split by length (see PathTween).
TweenHandle path(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> waypoints, float duration,
                 std::weak_ptr<void> target);

// A shake around the current value (eased Linear unless changed).
TweenHandle shake(Getter<Vec3> get, Setter<Vec3> set, float duration, const ShakeOptions& options,
                  std::weak_ptr<void> target);

// A value with no target: runs from -> to and hands every step to onValue.
TweenHandle virtualFloat(float from, float to, float duration, std::function<void(float)> onValue);

// Runs cb once after `delay` seconds (real seconds when unscaled).
TweenHandle delayedCall(float delay, Tween::Callback cb, bool unscaled = false);

SequenceHandle sequence();

int killTweensOf(const std::weak_ptr<void>& token, bool complete = false);

}  // namespace qv::tween
