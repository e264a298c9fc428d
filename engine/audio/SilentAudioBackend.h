#pragma once

#include <map>

#include "engine/audio/AudioBackend.h"

namespace qv {

// Plays nothing but keeps time: a one-shot counts as playing for its clip's length (advanced by
// update), a looping voice until stopped. Clips are checked and their WAV length read, so a
// missing file fails here exactly as it would with a device.
class SilentAudioBackend : public AudioBackend {
 public:
  bool isSilent() const override { return true; }
  std::shared_ptr<AudioClip> loadBytes(const std::string& name, const std::uint8_t* data,
                                       std::size_t size, const std::string& origin,
                                       std::string* error) override;
  int play(const AudioClip& clip, bool loop, float volume) override;
  void stop(int voice) override;
  bool isPlaying(int voice) const override;
  void setVolume(int voice, float volume) override;
  void update(float dt) override;

  float volumeOf(int voice) const;

 private:
  struct Voice {
    float left = 0;  // seconds still to play
    bool loop = false;
    float volume = 1;
  };
  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
};

}  // namespace qv
