/*
 * Builds tweens from getters, setters and end values and hands them to the global manager, which
 * owns and advances them. Plain values, colours and fades share one helper, while paths, shakes,
 * sequences and delayed calls use their own tween types.
 */
#include "engine/tween/Tweens.h"

#include "engine/tween/PathTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

namespace qv::tween {
namespace {

// Attachment is rechecked on every call, so the manager follows a change of current engine. With
// no current engine the existing attachment stays.
TweenManager& manager() {
  TweenManager& m = TweenManager::global();
  m.attachToCurrentEngine();
  return m;
}

// A tween that only waits: used for delayed calls.
class WaitTween : public Tween {
 public:
  explicit WaitTween(float duration) : Tween(duration, {}, false) {}

 protected:
  void render(float, float, int) override {}
};

template <typename T>
TweenHandle valueTween(Getter<T> get, Setter<T> set, T end, float duration,
                       std::weak_ptr<void> target) {
  return manager().add(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end,
                                                       duration, std::move(target), true));
}

}  // namespace

TweenHandle to(Getter<float> get, Setter<float> set, float end, float duration,
               std::weak_ptr<void> target) {
  return valueTween<float>(std::move(get), std::move(set), end, duration, std::move(target));
}

TweenHandle to(Getter<Vec2> get, Setter<Vec2> set, Vec2 end, float duration,
               std::weak_ptr<void> target) {
  return valueTween<Vec2>(std::move(get), std::move(set), end, duration, std::move(target));
}

TweenHandle to(Getter<Vec3> get, Setter<Vec3> set, Vec3 end, float duration,
               std::weak_ptr<void> target) {
  return valueTween<Vec3>(std::move(get), std::move(set), end, duration, std::move(target));
}

TweenHandle to(Getter<Color> get, Setter<Color> set, Color end, float duration,
               std::weak_ptr<void> target) {
  return valueTween<Color>(std::move(get), std::move(set), end, duration, std::move(target));
}

TweenHandle color(Getter<Color> get, Setter<Color> set, Color end, float duration,
                  std::weak_ptr<void> target) {
  return valueTween<Color>(std::move(get), std::move(set), end, duration, std::move(target));
}

TweenHandle fade(Getter<Color> get, Setter<Color> set, float alpha, float duration,
                 std::weak_ptr<void> target) {
  // Both lambdas copy the getter because each write rereads the colour. If red turns green midway,
  // a step at alpha 0.5 writes (0, 1, 0, 0.5).
  Getter<float> getAlpha = [get] { return get().a; };
  Setter<float> setAlpha = [get, set](const float& a) {
    Color c = get();
    c.a = a;
    set(c);
  };
  return valueTween<float>(std::move(getAlpha), std::move(setAlpha), alpha, duration,
                           std::move(target));
}

TweenHandle path(Getter<Vec3> get, Setter<Vec3> set, std::vector<Vec3> waypoints, float duration,
                 std::weak_ptr<void> target) {
  return manager().add(std::make_shared<PathTween>(
      std::move(get), std::move(set), std::move(waypoints), duration, std::move(target), true));
}

TweenHandle shake(Getter<Vec3> get, Setter<Vec3> set, float duration, const ShakeOptions& options,
                  std::weak_ptr<void> target) {
  return manager().add(std::make_shared<ShakeTween>(std::move(get), std::move(set), duration,
                                                    options, std::move(target), true));
}

// With no getter to read a start from, the start value is set by hand before the tween is added.
// No token guards onValue: what it captures must outlive the tween, or be tied to it with setLink.
TweenHandle virtualFloat(float from, float to, float duration, std::function<void(float)> onValue) {
  auto t = std::make_shared<ValueTween<float>>(
      nullptr, [onValue = std::move(onValue)](const float& v) { onValue(v); }, to, duration,
      std::weak_ptr<void>{}, false);
  t->setStartValue(from);
  return manager().add(std::move(t));
}

// The delay of a zero-length tween does the waiting. With 0.2 s frames, a 0.5 s delay runs cb on
// the third update, at 0.6 s; even a delay of 0 waits for the next update.
TweenHandle delayedCall(float delay, Tween::Callback cb, bool unscaled) {
  auto t = std::make_shared<WaitTween>(0.f);
  t->setDelay(delay);
  t->setUnscaled(unscaled);
  t->onComplete(std::move(cb));
  return manager().add(std::move(t));
}

SequenceHandle sequence() {
  auto s = std::make_shared<Sequence>();
  // Passes a copy, since s is still needed for the returned handle.
  manager().add(s);
  return SequenceHandle(s);
}

// Tweens placed in a sequence have left the manager's lists, so they are neither killed nor
// counted individually.
int killTweensOf(const std::weak_ptr<void>& token, bool complete) {
  return manager().killTweensOf(token, complete);
}

}  // namespace qv::tween
