#pragma once

namespace qv {

class Application;
class Engine;

// Pauses the game while the app is in the background: its window lost the focus or was
// minimised (Application::notifyFocus), or the system sent it to the background
// (notifyPause). The engine is paused (game time, routines and tweens stand; the audio system
// pauses its voices) and resumes where it was when the app is back in the foreground. The app
// keeps running frames meanwhile when it may run in the background, so the game server's
// connection is still served.
class BackgroundPause {
 public:
  BackgroundPause(Engine& engine, Application& app);
  ~BackgroundPause();
  BackgroundPause(const BackgroundPause&) = delete;
  BackgroundPause& operator=(const BackgroundPause&) = delete;

 private:
  void apply();

  Engine& engine_;
  Application& app_;
  int focusListener_ = 0;
  int pauseListener_ = 0;
};

}  // namespace qv
