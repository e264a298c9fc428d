#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClipLibrary.h"

namespace qv {

class Engine;

// The app's sound: one back end (the device, or silence) and the clips by name. Made once by the
// app; the game reaches it through `AudioSystem::current()`.
class AudioSystem {
 public:
  // `wantDevice` false (headless runs, tests): silent from the start.
  explicit AudioSystem(bool wantDevice);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioBackend& backend() { return *backend_; }
  AudioClipLibrary& clips() { return clips_; }

  // Lets the silent back end keep time with the frames (real time: sounds do not slow down with
  // the game's time scale), and pauses every voice while the engine is paused (the app in the
  // background), resuming them where they were.
  void attach(Engine& engine);
  void detach();

  static AudioSystem* current();

 private:
  std::unique_ptr<AudioBackend> backend_;
  AudioClipLibrary clips_;
  Engine* engine_ = nullptr;
  int hookId_ = -1;
  int pauseListener_ = -1;
  AudioSystem* previous_ = nullptr;
};

}  // namespace qv
