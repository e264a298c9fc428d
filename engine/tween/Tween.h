#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace qv {

class Sequence;
class TweenManager;

// Frame times add up in floats: 0.1 s three times falls a hair short of 0.3 s. Times this close
// count as reached, so a 0.3 s delay ends on the third 0.1 s frame.
inline constexpr double kTweenTimeEpsilon = 1e-5;

enum class LoopType {
  Restart,      // every loop plays from the start value again
  Yoyo,         // odd loops play backwards (so 2 loops end where they began)
  Incremental,  // every loop continues from where the previous one ended
};

// One timeline: an optional delay, then `loops` passes of `duration` seconds each. The play head
// is kept in seconds from the start of the delay. Subclasses turn an eased 0..1 progress into
// values (ValueTween, PathTween, ShakeTween) or drive nested tweens (Sequence).
//
// Game code never holds a Tween: the TweenManager (or a parent Sequence) owns it and callers get
// a weak TweenHandle. Values are written only while the target's liveness token is alive; a tween
// whose target has gone is killed silently on its next update: no onUpdate, onComplete or onKill.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // --- options (set before the tween starts) ---
  void setDelay(float seconds);
  void setLoops(int loops, LoopType type);  // -1 loops forever
  void setEase(Ease ease) { ease_ = ease; }
  void setRelative(bool relative) { relative_ = relative; }
  void setUnscaled(bool unscaled) { unscaled_ = unscaled; }
  void setAutoKill(bool autoKill) { autoKill_ = autoKill; }
  // Ties the tween to a further object: it dies with that one as with its target.
  void setLink(std::weak_ptr<void> token);
  // Swaps the ends: the value jumps to the given end now and tweens back to where it was.
  virtual void makeFrom() {}

  void onStart(Callback cb) { onStart_ = std::move(cb); }
  void onUpdate(Callback cb) { onUpdate_ = std::move(cb); }
  void onStepComplete(Callback cb) { onStepComplete_ = std::move(cb); }
  void onComplete(Callback cb) { onComplete_ = std::move(cb); }
  void onKill(Callback cb) { onKill_ = std::move(cb); }

  // --- control ---
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  // Back to the start value (not re-read from the target) and plays again, delay included.
  void restart();
  // Stops the tween for good. With complete, it first jumps to its end value and runs its
  // completion (step-complete, onComplete) unless it had already completed; then onKill.
  void kill(bool complete = false);

  // --- state ---
  bool isActive() const { return active_; }
  bool isPlaying() const { return active_ && !paused_ && !complete_; }
  bool isComplete() const { return complete_; }
  bool isNested() const { return !parent_.expired(); }
  bool unscaled() const { return unscaled_; }
  bool autoKill() const { return autoKill_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  float delay() const { return static_cast<float>(delay_); }
  // Seconds played since the delay ended (all loops, or only the current one).
  float elapsed(bool includeLoops = true) const;
  // Seconds of one loop, or of all loops (infinity for endless ones); the delay is not counted.
  float duration(bool includeLoops = true) const;
  // Delay plus every loop: the span this tween takes inside a sequence.
  double fullSpan() const;
  // False once the target (or a linked object) has been destroyed.
  bool targetAlive() const;
  bool sameTarget(const std::weak_ptr<void>& token) const;

  // Advances by dt seconds (the manager picks game or real time).
  void update(float dt);
  // Moves the play head to `position` seconds (delay included). Forward moves start the tween,
  // write values and run callbacks; backward moves only write values.
  void goTo(double position);
  // Play head back to 0 showing the start values, callbacks armed again (restart loops).
  virtual void rewind();

 protected:
  explicit Tween(float duration, std::weak_ptr<void> target, bool hasTarget);

  // Reads the start values from the target; called once, when the tween first starts.
  virtual void captureStart() {}
  // Writes the value for eased progress `eased` (0..1, may overshoot) of loop `loop`;
  // `linear` is the uneased progress. Only called while the target is alive.
  virtual void render(float eased, float linear, int loop) = 0;
  // Called at each loop boundary that is followed by another loop.
  virtual void beginLoop(int /*loop*/) {}

  bool relative_ = false;
  bool startCaptured_ = false;

 private:
  friend class Sequence;
  friend class TweenManager;

  void renderAt(int loop, double local01);
  void fire(const Callback& cb);
  void killSilently() { active_ = false; }
  void finishLoopsNow();
  void resetPlayHead();
  int effectiveLoops() const { return duration_ > 0 ? loops_ : 1; }

  double duration_;
  double delay_ = 0;
  double position_ = 0;
  int loops_ = 1;
  int completedLoops_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = kDefaultEase;
  bool unscaled_ = false;
  bool autoKill_ = true;
  bool paused_ = false;
  bool active_ = true;
  bool started_ = false;   // onStart has run in this play-through
  bool complete_ = false;  // every loop has played
  bool hasTarget_;
  std::weak_ptr<void> target_;
  bool hasLink_ = false;
  std::weak_ptr<void> link_;
  std::weak_ptr<Tween> parent_;
  TweenManager* manager_ = nullptr;  // the owner while top-level

  Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

}  // namespace qv
