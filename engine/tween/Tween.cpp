/*
 * Runs the clock of a tween: delay, loops, easing, callbacks and the end of its life. update adds
 * frame time and goTo moves the play head to any position; renderAt turns a loop and its local
 * progress into an eased value for the subclass's render. Callbacks may kill the tween, so active_
 * is tested again after them before work goes on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

// Compares ownership, which still works after both tokens have expired. Two empty tokens also
// compare equal, hence the has flags in sameTarget.
bool sameOwner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

Tween::Tween(float duration, std::weak_ptr<void> target, bool hasTarget)
    : duration_(std::max(0.f, duration)), hasTarget_(hasTarget), target_(std::move(target)) {}

void Tween::setDelay(float seconds) {
  delay_ = std::max(0.f, seconds);
}

void Tween::setLoops(int loops, LoopType type) {
  // Any negative count means endless, and 0 becomes 1.
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
}

void Tween::setLink(std::weak_ptr<void> token) {
  link_ = std::move(token);
  hasLink_ = true;
}

float Tween::elapsed(bool includeLoops) const {
  double played = std::max(0.0, position_ - delay_);
  if (!includeLoops) played = std::min(duration_, played - completedLoops_ * duration_);
  return static_cast<float>(std::max(0.0, played));
}

float Tween::duration(bool includeLoops) const {
  if (!includeLoops) return static_cast<float>(duration_);
  if (effectiveLoops() < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(duration_ * effectiveLoops());
}

double Tween::fullSpan() const {
  if (effectiveLoops() < 0) return std::numeric_limits<double>::infinity();
  return delay_ + duration_ * effectiveLoops();
}

bool Tween::targetAlive() const {
  return (!hasTarget_ || !target_.expired()) && (!hasLink_ || !link_.expired());
}

bool Tween::sameTarget(const std::weak_ptr<void>& token) const {
  return (hasTarget_ && sameOwner(target_, token)) || (hasLink_ && sameOwner(link_, token));
}

// The pause is tested here and not in goTo, so a sequence moves its nested tweens whatever their
// own paused_ says.
void Tween::update(float dt) {
  if (!active_ || paused_ || complete_) return;
  goTo(position_ + std::max(0.f, dt));
}

void Tween::fire(const Callback& cb) {
  if (!cb) return;
  // A copy, so that a callback may replace itself (or kill its tween) while it runs.
  Callback copy = cb;
  copy();
}

void Tween::renderAt(int loop, double local01) {
  if (!targetAlive()) {
    killSilently();
    return;
  }
  double t = std::clamp(local01, 0.0, 1.0);
  // Odd loops run from 1 back to 0; the ease is applied after the flip.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
  float linear = static_cast<float>(t);
  render(easeValue(ease_, linear), linear, loop);
}

void Tween::goTo(double position) {
  if (!active_) return;
  if (!targetAlive()) {
    killSilently();
    return;
  }
  auto self = shared_from_this();  // callbacks may drop the last owner
  double full = fullSpan();
  double p = std::clamp(position, 0.0, full);
  // Snaps to the end, so rounding can't leave the tween a hair short of completing.
  if (p >= full - kTweenTimeEpsilon) p = full;
  int loops = effectiveLoops();

  if (p < position_) {
    // Backwards (a sequence playing in reverse): values only, callbacks armed again.
    position_ = p;
    complete_ = false;
    if (p < delay_ || duration_ <= 0) {
      completedLoops_ = 0;
      if (startCaptured_) renderAt(0, 0);
      return;
    }
    double lp = p - delay_;
    // With delay 1, duration 2 and p = 4.5, lp is 3.5, the loop is 1 and its progress 0.75.
    int loop = static_cast<int>(std::floor(lp / duration_));
    // Division can round up to the loop count, which is one past the last loop.
    if (loops >= 0) loop = std::min(loop, loops - 1);
    completedLoops_ = loop;
    renderAt(loop, (lp - loop * duration_) / duration_);
    return;
  }

  if (complete_) return;
  position_ = p;
  // Time passes during the delay, but the start value isn't read until it is over.
  if (p + kTweenTimeEpsilon < delay_) return;
  if (!started_) {
    started_ = true;
    captureStart();
    fire(onStart_);
    if (!active_) return;
  }
  // A long step plays every loop it crosses: each one is rendered at its end and fires
  // onStepComplete_, while onUpdate_ fires once at the final position.
  while (true) {
    double loopEnd = delay_ + (completedLoops_ + 1) * duration_;
    if (p + kTweenTimeEpsilon < loopEnd) {
      renderAt(completedLoops_, (p - (loopEnd - duration_)) / duration_);
      if (!active_) return;
      fire(onUpdate_);
      return;
    }
    renderAt(completedLoops_, 1.0);
    if (!active_) return;
    ++completedLoops_;
    if (loops >= 0 && completedLoops_ >= loops) {
      complete_ = true;
      fire(onUpdate_);
      if (!active_) return;
      fire(onStepComplete_);
      if (!active_) return;
      fire(onComplete_);
      return;
    }
    fire(onStepComplete_);
    if (!active_) return;
    beginLoop(completedLoops_);
  }
}

void Tween::finishLoopsNow() {
  if (effectiveLoops() >= 0) {
    goTo(fullSpan());
    return;
  }
  // An endless tween completes at the end of the loop it is in.
  auto self = shared_from_this();
  if (!started_) {
    started_ = true;
    captureStart();
    fire(onStart_);
    if (!active_) return;
  }
  renderAt(completedLoops_, 1.0);
  if (!active_) return;
  complete_ = true;
  fire(onStepComplete_);
  if (!active_) return;
  fire(onComplete_);
}

// Completing first runs the remaining loops with their callbacks, or just the current loop of an
// endless tween.
void Tween::kill(bool complete) {
  if (!active_) return;
  if (!targetAlive()) {
    killSilently();
    return;
  }
  auto self = shared_from_this();
  if (complete && !complete_) finishLoopsNow();
  if (!active_) return;  // a completion callback killed it already
  // Cleared before the callback, so a kill from inside it returns at once.
  active_ = false;
  fire(onKill_);
}

// startCaptured_ stays set, so a replay begins from the value first captured, though onStart_
// fires again.
void Tween::resetPlayHead() {
  position_ = 0;
  completedLoops_ = 0;
  complete_ = false;
  started_ = false;
}

void Tween::rewind() {
  resetPlayHead();
  if (startCaptured_ && targetAlive()) renderAt(0, 0);
}

// Unlike rewind, this also lifts a pause.
void Tween::restart() {
  if (!active_) return;
  rewind();
  paused_ = false;
}

}  // namespace qv
