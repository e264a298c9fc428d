#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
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
namespace qv {
class Object;
class Transform;
}  // namespace qv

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

// --- Transforms (the target is the transform's game object) ---
// World position, then local position, whole or one axis (the other axes are left alone, so
// per-axis tweens on one transform combine).
TweenHandle move(Transform& t, Vec3 to, float duration);
TweenHandle moveX(Transform& t, float to, float duration);
TweenHandle moveY(Transform& t, float to, float duration);
TweenHandle moveZ(Transform& t, float to, float duration);
TweenHandle localMove(Transform& t, Vec3 to, float duration);
TweenHandle localMoveX(Transform& t, float to, float duration);
TweenHandle localMoveY(Transform& t, float to, float duration);
TweenHandle localMoveZ(Transform& t, float to, float duration);
// Local scale: uniform (all three axes), a vector, or one axis.
TweenHandle scale(Transform& t, float to, float duration);
TweenHandle scale(Transform& t, Vec3 to, float duration);
TweenHandle scaleX(Transform& t, float to, float duration);
TweenHandle scaleY(Transform& t, float to, float duration);
TweenHandle scaleZ(Transform& t, float to, float duration);
// Euler degrees, world or local: the z angle alone, or all three. Angles are tweened as plain
// numbers: 0 -> 720 turns twice, 350 -> 10 turns back 340 degrees.
TweenHandle rotate(Transform& t, float zDegrees, float duration);
TweenHandle rotate(Transform& t, Vec3 degrees, float duration);
TweenHandle localRotate(Transform& t, float zDegrees, float duration);
TweenHandle localRotate(Transform& t, Vec3 degrees, float duration);
// Linear paths through world or local waypoints, time split by length.
TweenHandle path(Transform& t, std::vector<Vec3> waypoints, float duration);
TweenHandle localPath(Transform& t, std::vector<Vec3> waypoints, float duration);
// Shakes of the local position, local Euler angles and local scale. A float strength shakes x
// and y for position and scale, and z (the 2D rotation) for rotation; a Vec3 gives each axis.
TweenHandle shakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenHandle shakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenHandle shakeRotation(Transform& t, float duration, float strength = 90, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle shakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle shakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
TweenHandle shakeScale(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
// Every tween on this transform's game object (or on anything linked to it).
int killTweensOf(const Transform& t, bool complete = false);
int killTweensOf(const Object& object, bool complete = false);

// --- Anything with a colour or an opacity (sprites, images, texts, canvas groups) ---
// A colour is color()/setColor(Color) or a public `Color color` member; an opacity is
// alpha()/setAlpha(float) or a public `float alpha` member. The target needs lifeToken().
template <typename T>
concept HasColorAccessors = requires(T& t, Color c) {
  { t.color() } -> std::convertible_to<Color>;
  t.setColor(c);
};
template <typename T>
concept HasColorField = requires(T& t) {
  requires std::same_as<std::remove_cvref_t<decltype(t.color)>, Color>;
};
template <typename T>
concept HasAlphaAccessors = requires(T& t, float a) {
  { t.alpha() } -> std::convertible_to<float>;
  t.setAlpha(a);
};
template <typename T>
concept HasAlphaField = requires(T& t) {
  requires std::same_as < std::remove_cvref_t<decltype(t.alpha)>,
  float > ;
};
template <typename T>
concept HasLifeToken = requires(const T& t) {
  { t.lifeToken() } -> std::convertible_to<std::weak_ptr<void>>;
};
template <typename T>
concept Colored = HasLifeToken<T> &&(HasColorAccessors<T> || HasColorField<T>);
template <typename T>
concept Faded = HasLifeToken<T> &&(HasAlphaAccessors<T> || HasAlphaField<T>);

namespace detail {
template <Colored T>
Getter<Color> colorGetter(T* p) {
  if constexpr (HasColorField<T>) {
    return [p] { return p->color; };
  } else {
    return [p] { return Color(p->color()); };
  }
}
template <Colored T>
Setter<Color> colorSetter(T* p) {
  if constexpr (HasColorField<T>) {
    return [p](const Color& c) { p->color = c; };
  } else {
    return [p](const Color& c) { p->setColor(c); };
  }
}
}  // namespace detail

template <Colored T>
TweenHandle color(T& target, Color to, float duration) {
  return color(detail::colorGetter(&target), detail::colorSetter(&target), to, duration,
               target.lifeToken());
}

// The opacity when the target has one of its own (a canvas group), else its colour's alpha.
template <typename T>
requires Faded<T> || Colored<T> TweenHandle fade(T& target, float alpha, float duration) {
  T* p = &target;
  if constexpr (HasAlphaField<T>) {
    return to([p] { return p->alpha; }, [p](const float& a) { p->alpha = a; }, alpha, duration,
              target.lifeToken());
  } else if constexpr (HasAlphaAccessors<T>) {
    return to([p] { return static_cast<float>(p->alpha()); },
              [p](const float& a) { p->setAlpha(a); }, alpha, duration, target.lifeToken());
  } else {
    return fade(detail::colorGetter(p), detail::colorSetter(p), alpha, duration,
                target.lifeToken());
  }
}

}  // namespace qv::tween
