#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace qv {

// SDL2_mixer: every voice is a mixer channel, so each source can have its own volume.
class MixerAudioBackend : public AudioBackend {
 public:
  // Null (with the reason in `error`) when the audio device does not open.
  static std::unique_ptr<MixerAudioBackend> open(std::string* error);
  ~MixerAudioBackend() override;

  bool isSilent() const override { return false; }
  std::shared_ptr<AudioClip> loadBytes(const std::string& name, const std::uint8_t* data,
                                       std::size_t size, const std::string& origin,
                                       std::string* error) override;
  int play(const AudioClip& clip, bool loop, float volume) override;
  void stop(int voice) override;
  bool isPlaying(int voice) const override;
  void setVolume(int voice, float volume) override;

 private:
  MixerAudioBackend() = default;
  int channelOf(int voice) const;

  std::vector<int> channelVoice_;  // voice id playing on each channel, 0 = none
  std::vector<std::weak_ptr<AudioClip>> clips_;
  int nextVoice_ = 1;
};

}  // namespace qv
