#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace qv {

namespace {

constexpr int kChannels = 32;

// ALSA writes every failed probe of a missing sound card straight to stderr (a dozen "ALSA lib
// ..." lines). SDL loads libasound itself when it tries the ALSA driver; loading it first (the
// same library, so the same global handler) lets us drop those lines: the reason the device did
// not open still reaches our log through SDL's error text.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return true;  // no ALSA here: nothing will print
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&ignoreAlsaMessage);
    // Kept loaded for the run: the handler lives in the library's state.
    return true;
  }();
  (void)done;
}

int mixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string* error) {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int channels = Mix_AllocateChannels(kChannels);
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  backend->channelVoice_.assign(static_cast<size_t>(channels), 0);
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  // Clips may outlive the device; their samples may not.
  for (auto& weak : clips_) {
    if (auto clip = weak.lock()) {
      Mix_FreeChunk(clip->chunk());
      clip->setChunk(nullptr);
    }
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> MixerAudioBackend::loadBytes(const std::string& name,
                                                        const std::uint8_t* data, std::size_t size,
                                                        const std::string& origin,
                                                        std::string* error) {
  SDL_RWops* in =
      size <= kMaxClipBytes ? SDL_RWFromConstMem(data, static_cast<int>(size)) : nullptr;
  Mix_Chunk* chunk = in ? Mix_LoadWAV_RW(in, 1) : nullptr;
  if (!chunk) {
    if (error) *error = "cannot load sound " + origin + ": " + Mix_GetError();
    return nullptr;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  int frameBytes = (SDL_AUDIO_BITSIZE(format) / 8) * std::max(1, channels);
  float seconds = freq > 0 ? static_cast<float>(chunk->alen) / frameBytes / freq : 0.f;
  auto clip = std::make_shared<AudioClip>(name, seconds);
  clip->setChunk(chunk);
  std::erase_if(clips_, [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
  clips_.push_back(clip);
  return clip;
}

int MixerAudioBackend::play(const AudioClip& clip, bool loop, float volume) {
  if (!clip.chunk()) return kNoVoice;
  int channel = Mix_PlayChannel(-1, clip.chunk(), loop ? -1 : 0);
  if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) {
    Log::warning("audio: no free channel for \"" + clip.name() + "\"");
    return kNoVoice;
  }
  Mix_Volume(channel, mixVolume(volume));
  int voice = nextVoice_++;
  channelVoice_[static_cast<size_t>(channel)] = voice;
  return voice;
}

int MixerAudioBackend::channelOf(int voice) const {
  if (voice <= 0) return -1;
  for (size_t c = 0; c < channelVoice_.size(); ++c) {
    if (channelVoice_[c] == voice) return static_cast<int>(c);
  }
  return -1;
}

void MixerAudioBackend::stop(int voice) {
  int channel = channelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<size_t>(channel)] = 0;
}

bool MixerAudioBackend::isPlaying(int voice) const {
  int channel = channelOf(voice);
  return channel >= 0 && Mix_Playing(channel);
}

void MixerAudioBackend::setVolume(int voice, float volume) {
  int channel = channelOf(voice);
  if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

}  // namespace qv
