/*
 * Turns play, stop and volume calls into back end voices, keeping each voice's id and a reference
 * to its clip. The public methods that use the back end first check backendAlive(), because
 * backend_ dangles once the life token has expired. Finished voices are not noticed when they end:
 * forgetFinished() drops them, with their clips, the next time a sound is asked for.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioBackend.h"

namespace qv {

AudioSource::AudioSource(AudioBackend& backend)
    : backend_(backend), backendLife_(backend.lifeToken()) {}

AudioSource::~AudioSource() {
  stop();
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.f, 1.f);
  if (!backendAlive()) return;
  if (mainVoice_ != AudioBackend::kNoVoice) backend_.setVolume(mainVoice_, volume_);
  // Each one-shot keeps its own scale, so a source volume of 0.5 and a scale of 0.5 give 0.25.
  for (const Voice& v : oneShots_)
    backend_.setVolume(v.id, volume_ * v.scale);
}

void AudioSource::play() {
  if (!backendAlive()) return;
  if (mainVoice_ != AudioBackend::kNoVoice) backend_.stop(mainVoice_);
  mainVoice_ = AudioBackend::kNoVoice;
  mainClip_.reset();
  forgetFinished();
  if (!clip_) return;
  mainVoice_ = backend_.play(*clip_, loop_, volume_);
  // Held apart from clip_, so setClip() during playback does not let go of the clip still
  // sounding.
  mainClip_ = clip_;
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!backendAlive()) return;
  forgetFinished();
  if (!clip) return;
  float scale = std::clamp(volumeScale, 0.f, 1.f);
  int id = backend_.play(*clip, false, volume_ * scale);
  if (id == AudioBackend::kNoVoice) return;
  oneShots_.push_back({id, scale, clip});
}

void AudioSource::stop() {
  if (!backendAlive()) {
    oneShots_.clear();
    mainClip_.reset();
    mainVoice_ = AudioBackend::kNoVoice;
    return;
  }
  if (mainVoice_ != AudioBackend::kNoVoice) backend_.stop(mainVoice_);
  mainVoice_ = AudioBackend::kNoVoice;
  for (const Voice& v : oneShots_)
    backend_.stop(v.id);
  oneShots_.clear();
  mainClip_.reset();
}

bool AudioSource::isPlaying() const {
  if (!backendAlive()) return false;
  if (mainVoice_ != AudioBackend::kNoVoice && backend_.isPlaying(mainVoice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const Voice& v) { return backend_.isPlaying(v.id); });
}

void AudioSource::forgetFinished() {
  // Asks the back end about each voice, so callers must have checked backendAlive() first.
  std::erase_if(oneShots_, [&](const Voice& v) { return !backend_.isPlaying(v.id); });
  if (mainVoice_ != AudioBackend::kNoVoice && !backend_.isPlaying(mainVoice_)) {
    mainVoice_ = AudioBackend::kNoVoice;
    mainClip_.reset();
  }
}

}  // namespace qv
