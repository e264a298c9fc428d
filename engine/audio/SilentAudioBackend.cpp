/*
 * Does a device's bookkeeping without sound: play() records a voice with its clip's length,
 * update() counts that down, and isPlaying() reads what is left. loadBytes() checks the data and
 * measures a WAV, but keeps no samples. Ids count up from 1 and are not handed out again, so an id
 * whose voice has ended finds nothing in the map and stop() or setVolume() on it has no effect.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <SDL.h>

#include <algorithm>

namespace qv {

std::shared_ptr<AudioClip> SilentAudioBackend::loadBytes(const std::string& name,
                                                         const std::uint8_t* data, std::size_t size,
                                                         const std::string& origin,
                                                         std::string* error) {
  // The kind test below reads four bytes, so shorter data is turned away first.
  if (size < 4 || size > kMaxClipBytes) {
    if (error) *error = "not a WAV or OGG sound: " + origin;
    return nullptr;
  }
  std::string kind(reinterpret_cast<const char*>(data), 4);
  if (kind == "RIFF") {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &spec, &buf, &len)) {
      if (error) *error = "bad WAV " + origin + ": " + SDL_GetError();
      return nullptr;
    }
    SDL_FreeWAV(buf);
    // For 16-bit stereo a frame is 4 bytes, so 176400 bytes at 44100 Hz last 1 second.
    int frameBytes = (SDL_AUDIO_BITSIZE(spec.format) / 8) * std::max<int>(1, spec.channels);
    float seconds = spec.freq > 0 ? static_cast<float>(len) / frameBytes / spec.freq : 0.f;
    return std::make_shared<AudioClip>(name, seconds);
  }
  // With length 0 a one-shot of this clip counts as finished at once; a looping voice still plays
  // until stopped.
  if (kind == "OggS") return std::make_shared<AudioClip>(name, 0.f);  // length unknown here
  if (error) *error = "not a WAV or OGG sound: " + origin;
  return nullptr;
}

int SilentAudioBackend::play(const AudioClip& clip, bool loop, float volume) {
  int id = nextVoice_++;
  voices_[id] = Voice{clip.seconds(), loop, std::clamp(volume, 0.f, 1.f)};
  return id;
}

void SilentAudioBackend::stop(int voice) {
  voices_.erase(voice);
}

bool SilentAudioBackend::isPlaying(int voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && (it->second.loop || it->second.left > 0);
}

void SilentAudioBackend::setVolume(int voice, float volume) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.volume = std::clamp(volume, 0.f, 1.f);
}

float SilentAudioBackend::volumeOf(int voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.f : it->second.volume;
}

void SilentAudioBackend::update(float dt) {
  // The iterator moves on either through erase() or through ++it, never both, so no voice is
  // skipped. A 0.5 s one-shot updated by 0.2 s has 0.3, then 0.1 left, and goes on the third
  // update.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.loop) it->second.left -= dt;
    if (!it->second.loop && it->second.left <= 0) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qv
