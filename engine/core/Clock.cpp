#include "engine/core/Clock.h"

#include <cmath>

namespace qv {

namespace {
// Frame times given as float seconds must not lose a step to rounding.
constexpr double kStepEpsilon = 1e-6;
}  // namespace

Clock::Clock(Kind kind) : kind_(kind), start_(std::chrono::steady_clock::now()), last_(start_) {}

void Clock::beginFrame() {
  if (kind_ == Kind::Virtual) {
    advance(frameTime_);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  advance(dt);
}

void Clock::beginFrame(double dt) {
  if (kind_ == Kind::Virtual)
    advance(dt);
  else
    beginFrame();
}

void Clock::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Frames may have stopped meanwhile: the next real frame measures from now.
  if (!paused_) last_ = std::chrono::steady_clock::now();
}

void Clock::advance(double realDt) {
  if (!(realDt > 0)) realDt = 0;
  ++frameCount_;
  inFixedStep_ = false;
  heldFrame_ = paused_;
  if (paused_) {
    virtualReal_ += realDt;
    unscaledDelta_ = 0;
    delta_ = 0;
    fixedSteps_ = 0;
    return;
  }
  unscaledDelta_ = static_cast<float>(realDt);
  unscaledTime_ += realDt;
  virtualReal_ += realDt;
  double dt = realDt * timeScale_;
  if (maxDelta_ > 0 && dt > maxDelta_) dt = maxDelta_;
  delta_ = static_cast<float>(dt);
  time_ += dt;

  fixedAccumulator_ += dt;
  int steps = static_cast<int>(std::floor((fixedAccumulator_ + kStepEpsilon) / kFixedStep));
  fixedAccumulator_ -= steps * kFixedStep;
  if (steps > maxFixedSteps_) {
    // Drop what the cap cannot run, keeping only the partial step.
    steps = maxFixedSteps_;
    fixedAccumulator_ = std::fmod(fixedAccumulator_, kFixedStep);
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  fixedSteps_ = steps;
}

void Clock::beginFixedStep() {
  inFixedStep_ = true;
  fixedTime_ += kFixedStep;
}

double Clock::realtimeSinceStartup() const {
  if (kind_ == Kind::Virtual) return virtualReal_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace qv
