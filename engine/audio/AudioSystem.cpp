/*
 * Owns the back end and the clip library, and drives the back end from an engine through a frame
 * hook and a pause listener. Both callbacks capture this, so detach() must remove them before the
 * object goes; the destructor does that first. A new system becomes the current one and remembers
 * the one before it.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace qv {

namespace {
AudioSystem* gCurrent = nullptr;
}

AudioSystem::AudioSystem(bool wantDevice)
    : backend_(AudioBackend::create(wantDevice)), clips_(*backend_) {
  previous_ = gCurrent;
  gCurrent = this;
}

AudioSystem::~AudioSystem() {
  detach();
  if (gCurrent == this) gCurrent = previous_;
}

AudioSystem* AudioSystem::current() {
  return gCurrent;
}

void AudioSystem::attach(Engine& engine) {
  detach();
  engine_ = &engine;
  hookId_ = engine.addFrameHook(FramePhase::EndOfFrame,
                                [this] { backend_->update(Time::unscaledDeltaTime()); });
  pauseListener_ = engine.addPauseListener([this](bool paused) { backend_->setPaused(paused); });
  // The listener hears only changes, so an engine that is already paused must be passed on here.
  backend_->setPaused(engine.paused());
}

void AudioSystem::detach() {
  if (engine_ && hookId_ >= 0) engine_->removeFrameHook(hookId_);
  if (engine_ && pauseListener_ >= 0) engine_->removePauseListener(pauseListener_);
  engine_ = nullptr;
  hookId_ = -1;
  pauseListener_ = -1;
}

}  // namespace qv
