#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ObjRef.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"

namespace qv {

class Component;

// Points of the frame where systems outside the core (input, tweens, rendering) plug in.
enum class FramePhase { Input, AfterUpdate, Render, EndOfFrame };

// Owns the clock, the scenes with their objects, and the routine scheduler, and runs frames.
//
// runFrame order:
//   1. clock advances (frameCount, deltaTime, time)
//   2. Input hooks
//   3. start of components that will update this frame for the first time
//   4. fixedUpdate, once per accumulated 0.02 s step
//   5. update
//   6. routines (resumed in start order)
//   7. AfterUpdate hooks (tweens)
//   8. lateUpdate
//   9. Render hooks
//  10. end of frame: due delayed destroys, destruction (onDisable, onDestroy), pending scene
//      loads and async load steps
//  11. EndOfFrame hooks
// Components and objects created during a frame take part from the next frame on.
//
// Engine::current() is the engine that game code talks to (GameObject::create, Time, Singleton
// lookups). A new engine becomes current; runFrame makes its engine current while it runs, so
// several engines in one process (tests) do not mix.
class Engine {
 public:
  explicit Engine(Clock::Kind clockKind = Clock::Kind::Virtual);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();
  void makeCurrent();

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }

  // One frame; the virtual clock advances by its frame time (Clock::setFrameTime).
  void runFrame();
  // One frame advancing the virtual clock by dt seconds.
  void runFrame(double dt);
  void runFrames(int count, double dt);
  // Runs frames of dt until done() is true (checked before each frame) or maxFrames ran.
  // Returns the number of frames run; handy in tests.
  int runUntil(const std::function<bool()>& done, double dt, int maxFrames = 100000);
  bool inFrame() const { return inFrame_; }

  int addFrameHook(FramePhase phase, std::function<void()> hook);
  void removeFrameHook(int id);

  // Paused: the app is in the background (engine/app's BackgroundPause says so). Frames still
  // run (the network is served, the picture redrawn), but game and unscaled time stand still
  // (Clock::setPaused), routines wait (only real-time waits go on) and tweens do not advance,
  // from the frame after the pause began to the frame in which it ended (Clock::heldFrame); the
  // audio system pauses its voices at once. Listeners hear changes only, with the new value.
  void setPaused(bool paused);
  bool paused() const { return clock_.paused(); }
  int addPauseListener(std::function<void(bool)> listener);
  void removePauseListener(int id);

  // Asked to stop (the app's loop reads it).
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed = false;
  };
  void frameBody();
  void runHooks(FramePhase phase);
  void runStarts();
  template <class Fn>
  void forEachUpdating(Fn&& fn);

  Clock clock_;
  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  std::vector<std::pair<int, std::function<void(bool)>>> pauseListeners_;
  int nextPauseListener_ = 1;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  std::vector<ObjRef<Component>> startQueue_;
  friend class GameObject;
  friend class Component;
  friend struct ComponentHooks;
};

}  // namespace qv
