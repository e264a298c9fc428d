#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/tween/TweenHandle.h"

namespace qv {
class AudioBackend;
class AudioClip;
class AudioClipLibrary;
class AudioSource;
class ResourceFolder;
}  // namespace qv

// One looping music track and any number of one-shot effects, by clip name; the mute choice
// lives in the user configuration on the game server. Made in the start scene, kept for the run.
class SoundController : public qv::Singleton<SoundController> {
 public:
  // Makes the controller at the active scene's root with the clips the app ships in its
  // resource folder (`LoadClips` on ResourceLoader's folder). With no audio system (tools,
  // tests) it plays through a silent back end of its own.
  static SoundController* Create();

  // Fills listSound with every sound under "Sounds" in `folder` ("Sounds/MainHome.wav" is the
  // clip "MainHome"), each loaded once per run into the audio system's library. A folder
  // without sounds leaves the game silent, with one warning.
  void LoadClips(const qv::ResourceFolder& folder);
  static inline const std::string kSoundFolder = "Sounds";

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
  std::unique_ptr<qv::AudioClipLibrary> ownClips_;
  qv::AudioClipLibrary* clips_ = nullptr;
  qv::TweenHandle musicFade_;
};
