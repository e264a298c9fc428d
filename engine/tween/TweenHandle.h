#pragma once

#include <memory>
#include <string_view>

#include "engine/tween/Tween.h"

namespace qv {

// A weak reference to a tween. Every call is safe once the tween is gone: setters and controls do
// nothing and the queries read "inactive, not playing, not complete, 0". Options chain:
//   tween::move(t, {0, 1, 0}, 0.3f).setEase(Ease::OutBack).setDelay(0.2f).onComplete(...);
// Controls on a tween nested in a sequence are ignored: control the sequence.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

  bool isActive() const;
  bool isPlaying() const;
  bool isComplete() const;
  float elapsed(bool includeLoops = true) const;
  float duration(bool includeLoops = true) const;
  explicit operator bool() const { return isActive(); }

  TweenHandle& setDelay(float seconds);
  TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& setEase(Ease ease);
  // The ease by its name ("OutBack"); an unknown name logs a warning and keeps the current one.
  TweenHandle& setEase(std::string_view name);
  TweenHandle& setRelative(bool relative = true);
  TweenHandle& from();
  TweenHandle& setUnscaled(bool unscaled = true);
  TweenHandle& setAutoKill(bool autoKill);
  TweenHandle& setLink(std::weak_ptr<void> token);

  TweenHandle& onStart(Tween::Callback cb);
  TweenHandle& onUpdate(Tween::Callback cb);
  TweenHandle& onStepComplete(Tween::Callback cb);
  TweenHandle& onComplete(Tween::Callback cb);
  TweenHandle& onKill(Tween::Callback cb);

  void pause();
  void play();
  void restart();
  void kill(bool complete = false);

  std::shared_ptr<Tween> lock() const { return tween_.lock(); }
  void reset() { tween_.reset(); }

 private:
  // The live, top-level tween, or null.
  std::shared_ptr<Tween> controllable() const;

  std::weak_ptr<Tween> tween_;
};

}  // namespace qv
