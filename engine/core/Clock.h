#pragma once

#include <chrono>
#include <cstdint>

namespace qv {

// The engine's time. One frame = one beginFrame(): the real clock measures the elapsed time with
// steady_clock; the virtual clock advances by the frame time it is given (tests and headless
// runs), so every value below is exact and repeatable.
//
// - unscaledDeltaTime: the frame's real delta (virtual: the given dt).
// - deltaTime: unscaledDeltaTime * timeScale, capped at maximumDeltaTime (0 = no cap).
// - time: game time, the sum of deltaTime. unscaledTime: sum of unscaledDeltaTime.
// - realtimeSinceStartup: real seconds since the clock was made (virtual: sum of given dts).
// - fixed steps: deltaTime accumulates; each frame runs as many whole 0.02 s steps as have
//   accumulated, at most maxFixedStepsPerFrame (the excess is dropped, so a slow frame cannot
//   snowball into ever more steps).
// - paused (the app in the background): frames still count, but game time and unscaled time
//   stand still (both deltas 0, no fixed steps); realtimeSinceStartup goes on. The first frame
//   after the pause carries none of the time spent paused. A frame that began paused is held
//   (heldFrame): routines and tweens do not move in it, even when the pause ends during it; a
//   pause that begins during a frame takes effect from the next one.
class Clock {
 public:
  enum class Kind { Real, Virtual };
  static constexpr double kFixedStep = 0.02;
  static constexpr double kDefaultFrameTime = 1.0 / 60.0;

  explicit Clock(Kind kind = Kind::Virtual);

  Kind kind() const { return kind_; }
  bool isVirtual() const { return kind_ == Kind::Virtual; }

  // Starts a new frame. Virtual: advances by the frame time (setFrameTime); real: by the time
  // measured since the previous frame.
  void beginFrame();
  // Virtual: starts a new frame advancing by dt seconds (the real clock ignores dt).
  void beginFrame(double dt);
  // Virtual: the dt used by beginFrame() without argument.
  void setFrameTime(double dt) { frameTime_ = dt; }
  double frameTime() const { return frameTime_; }

  float deltaTime() const { return inFixedStep_ ? static_cast<float>(kFixedStep) : delta_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  // Game time of the frame, also inside fixedUpdate (where time() reads the fixed time).
  double gameTime() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double realtimeSinceStartup() const;
  double fixedTime() const { return fixedTime_; }
  uint64_t frameCount() const { return frameCount_; }

  bool paused() const { return paused_; }
  void setPaused(bool paused);
  bool heldFrame() const { return heldFrame_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float maximumDeltaTime() const { return maxDelta_; }
  void setMaximumDeltaTime(float seconds) { maxDelta_ = seconds; }
  int maxFixedStepsPerFrame() const { return maxFixedSteps_; }
  void setMaxFixedStepsPerFrame(int n) { maxFixedSteps_ = n < 1 ? 1 : n; }

  // Number of fixed steps this frame (computed by beginFrame).
  int fixedStepsThisFrame() const { return fixedSteps_; }
  // Used by the engine around each fixedUpdate pass: deltaTime reads the fixed step and time the
  // fixed time meanwhile.
  void beginFixedStep();
  void endFixedStep() { inFixedStep_ = false; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  void advance(double realDt);

  Kind kind_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  double frameTime_ = kDefaultFrameTime;
  float delta_ = 0, unscaledDelta_ = 0;
  double time_ = 0, unscaledTime_ = 0, virtualReal_ = 0;
  double fixedAccumulator_ = 0, fixedTime_ = 0;
  uint64_t frameCount_ = 0;
  float timeScale_ = 1;
  float maxDelta_ = 1.f / 3.f;
  int maxFixedSteps_ = 10;
  int fixedSteps_ = 0;
  bool inFixedStep_ = false;
  bool paused_ = false;
  bool heldFrame_ = false;
};

}  // namespace qv
