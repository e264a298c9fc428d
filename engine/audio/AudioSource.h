#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace qv {

class AudioBackend;

// Something that makes sound with its own volume: music (one clip, looping, play restarts it)
// or effects (one-shots that overlap).
class AudioSource {
 public:
  // The source may outlive the back end: it then plays nothing.
  explicit AudioSource(AudioBackend& backend);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  // 0..1; applies at once to everything this source is playing.
  void setVolume(float volume);

  // Plays the clip from the start, stopping what this source played before. No clip: silence.
  void play();
  // Plays `clip` once on top of whatever is playing, at volume() x scale. Null: nothing.
  void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
  void stop();
  bool isPlaying() const;

 private:
  struct Voice {
    int id;
    float scale;
    // Keeps the clip alive while it plays, even when the caller lets go of it.
    std::shared_ptr<AudioClip> clip;
  };
  void forgetFinished();
  bool backendAlive() const { return !backendLife_.expired(); }

  AudioBackend& backend_;
  std::weak_ptr<void> backendLife_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  int mainVoice_ = -1;
  std::shared_ptr<AudioClip> mainClip_;
  std::vector<Voice> oneShots_;
};

}  // namespace qv
