#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace qv {

// Where sounds go: the SDL2_mixer device, or silence when there is no device (headless runs,
// tests, machines without a sound card). A voice is one playing clip.
class AudioBackend {
 public:
  static constexpr int kNoVoice = -1;
  // Larger sound files are refused (SDL reads memory by int-sized lengths).
  static constexpr std::size_t kMaxClipBytes = 256u << 20;

  virtual ~AudioBackend() = default;

  // Opens the mixer when `wantDevice`; falls back to silence (logged) when no device opens, so
  // the game never fails to start for want of audio.
  static std::unique_ptr<AudioBackend> create(bool wantDevice);

  virtual bool isSilent() const = 0;
  // WAV or OGG. Null with a message in `error` when the file is missing or not a sound.
  std::shared_ptr<AudioClip> load(const std::string& name, const std::filesystem::path& file,
                                  std::string* error);
  // The same from bytes in memory (a resource or bundle entry); `origin` names them in messages.
  virtual std::shared_ptr<AudioClip> loadBytes(const std::string& name, const std::uint8_t* data,
                                               std::size_t size, const std::string& origin,
                                               std::string* error) = 0;
  // Volume 0..1. Returns a voice, or kNoVoice when nothing could play.
  virtual int play(const AudioClip& clip, bool loop, float volume) = 0;
  virtual void stop(int voice) = 0;
  virtual bool isPlaying(int voice) const = 0;
  virtual void setVolume(int voice, float volume) = 0;
  // Advances voices that the back end times itself (silence); the mixer plays on its own.
  virtual void update(float dt) { (void)dt; }

  // Expires when the back end goes, so sources that outlive it fall silent instead of calling it.
  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace qv
