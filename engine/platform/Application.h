#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// App-wide facts and switches: version text and platform name (build settings), whether the game
// keeps running when it loses focus, the target frame rate, and focus / pause notifications fed
// by the app's window events.
class Application {
 public:
  using FlagListener = std::function<void(bool)>;

  static std::string version() { return QV_VERSION_TEXT; }
  static std::string platformName() { return QV_PLATFORM_NAME; }

  bool runInBackground() const { return runInBackground_; }
  void setRunInBackground(bool on) { runInBackground_ = on; }

  // Frames per second the loop aims at; 0 or less means "as fast as the display allows".
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // Seconds one frame should take, 0 when unlimited.
  double targetFrameSeconds() const { return targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0; }

  bool hasFocus() const { return focused_; }
  bool isPaused() const { return paused_; }
  // Whether the frame loop should advance the game: not while paused, and not while unfocused
  // unless running in the background is allowed.
  bool shouldRunFrames() const { return !paused_ && (focused_ || runInBackground_); }

  // Listeners hear only changes, with the new value. Each returns an id for removeListener.
  int onFocus(FlagListener listener);
  int onPause(FlagListener listener);
  void removeListener(int id);
  // In the foreground: focused and not sent to the background.
  bool inForeground() const { return focused_ && !paused_; }

  // Called by the app's event pump (window focus gained / lost, app sent to the background or
  // brought back).
  void notifyFocus(bool focused);
  void notifyPause(bool paused);

 private:
  bool runInBackground_ = false;
  int targetFrameRate_ = 60;
  bool focused_ = true;
  bool paused_ = false;
  std::vector<std::pair<int, FlagListener>> focusListeners_;
  std::vector<std::pair<int, FlagListener>> pauseListeners_;
  int nextListener_ = 1;
};

}  // namespace qv
