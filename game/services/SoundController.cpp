/*
 * Music and effects play through two audio sources, set up in awake on the app's audio back end or
 * on a silent one. Create adds the component first and loads clips after, since awake chooses the
 * library that LoadClips fills. A music change or stop fades the volume to zero and does the rest
 * in the fade's completion callback. IsMute and the game settings decide the volumes, and
 * musicFade_ tells ApplyVolumes when a fade is using the music volume.
 */
#include "game/services/SoundController.h"

#include <cassert>

#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardSound.h"
#include "game/services/GameServerClient.h"
#include "game/services/GameSettings.h"
#include "game/services/ResourceLoader.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"

SoundController::SoundController() = default;
SoundController::~SoundController() = default;

SoundController* SoundController::Create() {
  qv::GameObject* go = qv::GameObject::create("SoundController");
  auto* sound = go->addComponent<SoundController>();
  sound->LoadClips(ResourceLoader::Folder());
  return sound;
}

void SoundController::LoadClips(const qv::ResourceFolder& folder) {
  assert(clips_ && "LoadClips runs after the controller's creation step");
  // A library that already holds clips, say from an earlier controller, is not filled again;
  // listSound is taken from it either way.
  if (clips_->size() == 0) {
    const int loaded = clips_->addResources(folder, kSoundFolder);
    if (loaded == 0) {
      qv::Log::warning("sound: no clips under " + folder.root() + "/" + kSoundFolder +
                       "; the game plays no sound");
    } else {
      qv::Log::info("sound: " + std::to_string(loaded) + " clips from " + folder.root() + "/" +
                    kSoundFolder);
    }
  }
  listSound = clips_->all();
}

void SoundController::awake() {
  Singleton<SoundController>::awake();
  instance = qv::ObjRef<SoundController>(this);
  // The board's sounds come here (through Instance(): none once this controller is gone).
  BoardSound::effect = [](const std::string& name) {
    if (SoundController* sound = Instance()) sound->PlaySoundEffect(name);
  };
  BoardSound::music = [](const std::string& name) {
    if (SoundController* sound = Instance()) sound->PlaySoundMusic(name);
  };
  qv::AudioBackend* backend = nullptr;
  if (auto* audio = qv::AudioSystem::current()) {
    backend = &audio->backend();
    clips_ = &audio->clips();
  } else {
    ownBackend_ = std::make_unique<qv::SilentAudioBackend>();
    backend = ownBackend_.get();
    ownClips_ = std::make_unique<qv::AudioClipLibrary>(*backend);
    clips_ = ownClips_.get();
  }
  soundMusic = std::make_unique<qv::AudioSource>(*backend);
  soundMusic->setLoop(true);
  soundMusic->setVolume(MAX_VOL);
  soundEffect = std::make_unique<qv::AudioSource>(*backend);
  soundEffect->setVolume(MAX_VOL);
}

// Sound is on unless the configuration holds mute with the value 1: no configuration, no key or
// another value all lead to UnMuteSound.
void SoundController::InitSound() {
  const auto& config = UserInfo::UserConfig;
  const bool mute =
      config && config->tryGetInt(ServerKey::MUTE) && config->getInt(ServerKey::MUTE) == 1;
  if (mute) {
    MuteSound();
  } else {
    UnMuteSound();
  }
}

// Fades from whatever volume the music has now, so a fade started halfway through another goes on
// without a jump. The life token ties the tween to this component, because the lambdas hold a bare
// pointer to its source.
qv::TweenHandle SoundController::fadeMusic(float seconds) {
  qv::AudioSource* music = soundMusic.get();
  // Real time: a paused game still finishes its music changes.
  return qv::tween::to([music] { return music->volume(); },
                       [music](const float& v) { music->setVolume(v); }, 0.0f, seconds, lifeToken())
      .setEase(qv::Ease::Linear)
      .setUnscaled();
}

void SoundController::MuteSound() {
  IsMute = true;
  soundEffect->setVolume(0);
  tweenerMute.kill();
  tweenerMute = fadeMusic(kMuteFadeSeconds);
}

void SoundController::UnMuteSound() {
  IsMute = false;
  // A mute fade still running would pull the music back down after ApplyVolumes has raised it.
  // IsMute is cleared first because ApplyVolumes does nothing while it is set.
  tweenerMute.kill();
  ApplyVolumes();
}

// MAX_VOL is the ceiling: a setting at half of kMaxVolume gives 0.4 * 0.5 = 0.2.
float SoundController::MusicLevel() {
  return MAX_VOL * static_cast<float>(GameSettings::MusicVolume()) / GameSettings::kMaxVolume;
}

float SoundController::EffectsLevel() {
  return MAX_VOL * static_cast<float>(GameSettings::EffectsVolume()) / GameSettings::kMaxVolume;
}

void SoundController::ApplyVolumes() {
  if (IsMute) return;
  // A swap or stop fade has the music volume to itself until it ends; a swap then sets the level,
  // so a setting changed meanwhile still counts.
  if (!musicFade_.isActive()) soundMusic->setVolume(MusicLevel());
  soundEffect->setVolume(EffectsLevel());
}

void SoundController::ChangeSoundState() {
  if (IsMute) {
    UnMuteSound();
  } else {
    MuteSound();
  }
  if (!UserInfo::UserConfig) UserInfo::UserConfig = qv::proto::Object();
  UserInfo::UserConfig->putInt(ServerKey::MUTE, IsMute ? 1 : 0);
  if (auto* server = GameServerClient::Instance()) server->UpdateUserConfig();
}

void SoundController::PlaySoundMusic(const std::string& name) {
  // Drops the fade of an earlier swap or stop, so that the two do not drive the volume at once.
  musicFade_.kill();
  qv::ObjRef<SoundController> self(this);
  musicFade_ = fadeMusic(kSwapFadeSeconds).onComplete([self, name] {
    SoundController* sound = self.get();
    if (!sound) return;
    // The name is looked up when the fade ends, and IsMute is read then too: a track started while
    // muted plays at volume 0 and becomes audible on unmuting.
    sound->soundMusic->setClip(sound->getSoundByName(name));
    sound->soundMusic->setVolume(sound->IsMute ? 0.0f : MusicLevel());
    sound->soundMusic->setLoop(true);
    sound->soundMusic->play();
  });
}

void SoundController::StopSoundMusic() {
  qv::Log::info("StopSoundMusic ");
  musicFade_.kill();
  qv::ObjRef<SoundController> self(this);
  musicFade_ = fadeMusic(kStopFadeSeconds).onComplete([self] {
    if (SoundController* sound = self.get()) sound->soundMusic->stop();
  });
}

void SoundController::PlaySoundEffect(const std::string& name) {
  if (auto clip = getSoundByName(name)) soundEffect->playOneShot(clip);
}

std::shared_ptr<qv::AudioClip> SoundController::getSoundByName(const std::string& name) const {
  for (const auto& clip : listSound) {
    if (clip && clip->name() == name) return clip;
  }
  return nullptr;
}
