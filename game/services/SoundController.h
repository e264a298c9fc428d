#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/tween/TweenHandle.h"

namespace qv {
class AudioBackend;
class AudioClip;
class AudioSource;
}  // namespace qv

// One looping music track and any number of one-shot effects, by clip name; the mute choice
// lives in the user configuration on the game server. Made in the start scene, kept for the run.
class SoundController : public qv::Singleton<SoundController> {
 public:
  // Makes the controller at the active scene's root, its clips the game's named ones found in
  // the app's audio system (null system: a silent controller).
  static SoundController* Create();

  void InitSound();
  void MuteSound();
  void UnMuteSound();
  // The home screen's sound button: toggles, writes "mute" and sends the user configuration.
  void ChangeSoundState();
  void PlaySoundMusic(const std::string& name);
  void StopSoundMusic();
  void PlaySoundEffect(const std::string& name);
  // The first clip of listSound with that name, or null.
  std::shared_ptr<qv::AudioClip> getSoundByName(const std::string& name) const;

  static constexpr float MAX_VOL = 0.4f;
  static constexpr float kMuteFadeSeconds = 0.3f;
  static constexpr float kSwapFadeSeconds = 0.4f;
  static constexpr float kStopFadeSeconds = 1.0f;

  std::unique_ptr<qv::AudioSource> soundMusic;
  std::unique_ptr<qv::AudioSource> soundEffect;
  std::vector<std::shared_ptr<qv::AudioClip>> listSound;
  bool IsMute = false;
  qv::TweenHandle tweenerMute;

  SoundController();
  ~SoundController() override;

 protected:
  void awake() override;

 private:
  qv::TweenHandle fadeMusic(float seconds);

  // Used when the app has no audio system (tools, tests).
  std::unique_ptr<qv::AudioBackend> ownBackend_;
  qv::TweenHandle musicFade_;
};
