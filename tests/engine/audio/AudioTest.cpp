#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// A real PCM WAV file: 16-bit mono at 8000 Hz, `seconds` long, a square wave.
void writeWav(const fs::path& file, float seconds) {
  const uint32_t rate = 8000;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t dataBytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i)
    u16((i / 20) % 2 ? 8000 : static_cast<uint16_t>(-8000));
}

class AudioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qv_audio_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    writeWav(dir_ / "piece_Buzz.wav", 0.25f);
    writeWav(dir_ / "GamePlay.wav", 1.0f);
    std::ofstream(dir_ / "notes.txt") << "not a sound";
    std::ofstream(dir_ / "broken.wav") << "RIFF....WAVEjunk";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

using SilentAudioTest = AudioFiles;

TEST_F(SilentAudioTest, LibraryLoadsSoundsByNameAndRefusesOthers) {
  qv::SilentAudioBackend backend;
  qv::AudioClipLibrary library(backend);
  EXPECT_EQ(library.addFolder(dir_), 2);  // broken.wav is refused, notes.txt is not a sound
  ASSERT_TRUE(library.find("piece_Buzz"));
  EXPECT_NEAR(library.find("piece_Buzz")->seconds(), 0.25f, 1e-3);
  EXPECT_EQ(library.find("broken"), nullptr);
  EXPECT_EQ(library.find("Victory"), nullptr);
  std::string error;
  EXPECT_FALSE(backend.load("x", dir_ / "missing.wav", &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
  EXPECT_FALSE(backend.load("x", dir_ / "notes.txt", &error));
  EXPECT_NE(error.find("not a WAV or OGG"), std::string::npos);
}

TEST_F(SilentAudioTest, ResourceSoundsLoadByTheirFileNames) {
  fs::create_directories(dir_ / "Sounds" / "Extra");
  fs::copy_file(dir_ / "GamePlay.wav", dir_ / "Sounds" / "GamePlay.wav");
  fs::copy_file(dir_ / "piece_Buzz.wav", dir_ / "Sounds" / "Extra" / "piece_Buzz.wav");
  fs::copy_file(dir_ / "broken.wav", dir_ / "Sounds" / "broken.wav");
  qv::SilentAudioBackend backend;
  qv::AudioClipLibrary library(backend);
  qv::LogCapture log;
  EXPECT_EQ(library.addResources(qv::ResourceFolder(dir_.string()), "Sounds"), 2);
  ASSERT_TRUE(library.find("GamePlay"));
  EXPECT_NEAR(library.find("GamePlay")->seconds(), 1.0f, 1e-3);
  EXPECT_TRUE(library.find("piece_Buzz"));  // named by the file, not its folder
  EXPECT_EQ(log.count(qv::LogLevel::Error), 1) << "the broken file is named and skipped";
  EXPECT_TRUE(log.contains("broken"));
  ASSERT_EQ(library.all().size(), 2u);
  EXPECT_EQ(library.all()[0]->name(), "GamePlay");
  EXPECT_EQ(library.addResources(qv::ResourceFolder(dir_.string()), "NoSuchFolder"), 0);
  // Bytes too short to be a sound are refused with a message, not read past their end.
  const std::uint8_t riff[] = {'R', 'I', 'F'};
  std::string error;
  EXPECT_FALSE(backend.loadBytes("x", riff, sizeof riff, "three bytes", &error));
  EXPECT_NE(error.find("three bytes"), std::string::npos);
}

TEST_F(SilentAudioTest, MusicLoopsAndEffectsOverlap) {
  qv::SilentAudioBackend backend;
  qv::AudioClipLibrary library(backend);
  library.addFolder(dir_);

  qv::AudioSource music(backend);
  music.setClip(library.find("GamePlay"));
  music.setLoop(true);
  music.setVolume(0.4f);
  music.play();
  backend.update(10.f);
  EXPECT_TRUE(music.isPlaying());  // looping outlasts the clip's length
  music.setVolume(0);              // muted music keeps playing, silently
  EXPECT_TRUE(music.isPlaying());
  music.stop();
  EXPECT_FALSE(music.isPlaying());

  qv::AudioSource effects(backend);
  effects.setVolume(0.4f);
  auto buzz = library.find("piece_Buzz");
  effects.playOneShot(buzz);
  backend.update(0.125f);
  effects.playOneShot(buzz);  // the first is still playing: both sound
  backend.update(0.1875f);    // the first has ended, the second has not
  EXPECT_TRUE(effects.isPlaying());
  backend.update(0.125f);
  EXPECT_FALSE(effects.isPlaying());
  effects.playOneShot(nullptr);  // an unknown clip plays nothing
  EXPECT_FALSE(effects.isPlaying());

  qv::AudioSource none(backend);
  none.play();  // no clip: silence, no failure
  EXPECT_FALSE(none.isPlaying());
}

TEST_F(SilentAudioTest, VolumeReachesVoicesAlreadyPlaying) {
  qv::SilentAudioBackend backend;
  auto clip = backend.load("GamePlay", dir_ / "GamePlay.wav", nullptr);
  ASSERT_TRUE(clip);
  // The back end numbers voices from 1 in play order.
  qv::AudioSource effects(backend);
  effects.setVolume(0.5f);
  effects.playOneShot(clip, 0.5f);
  effects.playOneShot(clip);
  effects.setVolume(0.8f);
  EXPECT_FLOAT_EQ(backend.volumeOf(1), 0.4f);
  EXPECT_FLOAT_EQ(backend.volumeOf(2), 0.8f);
  // play() restarts the source's own clip, not adding a second copy.
  qv::AudioSource music(backend);
  music.setClip(clip);
  music.setLoop(true);
  music.play();
  music.play();
  EXPECT_FALSE(backend.isPlaying(3));
  EXPECT_TRUE(backend.isPlaying(4));
}

using MixerAudioTest = AudioFiles;

TEST_F(MixerAudioTest, DeviceBackEndPlaysAndStops) {
  // The dummy driver: a real mixer that needs no sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = qv::AudioBackend::create(true);
  ASSERT_TRUE(backend);
  if (backend->isSilent()) GTEST_SKIP() << "no audio driver could open here";
  qv::AudioClipLibrary library(*backend);
  EXPECT_EQ(library.addFolder(dir_), 2);
  {
    qv::AudioSource music(*backend);
    music.setClip(library.find("GamePlay"));
    music.setLoop(true);
    music.play();
    EXPECT_TRUE(music.isPlaying());
    music.setVolume(0.2f);
    qv::AudioSource effects(*backend);
    for (int i = 0; i < 40; ++i)
      effects.playOneShot(library.find("piece_Buzz"));  // > channels
    EXPECT_TRUE(effects.isPlaying());
    effects.stop();
    EXPECT_FALSE(effects.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
  }
  // A clip kept after the device closes must not touch freed samples.
  auto kept = library.find("GamePlay");
  backend.reset();
  EXPECT_EQ(kept->chunk(), nullptr);
}

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, saved_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string saved_;
};

// What the process writes to stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(fs::temp_directory_path() / ("qv_stderr_" + std::to_string(getpid()))) {
    std::fflush(stderr);
    saved_ = dup(2);
    int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  fs::path file_;
  int saved_ = -1;
};

TEST(AudioFallbackTest, NoDeviceMeansSilenceNotFailure) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  auto backend = qv::AudioBackend::create(true);
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->isSilent());
  EXPECT_TRUE(qv::AudioBackend::create(false)->isSilent());
}

// A machine without a sound card: ALSA finds no card. The game plays silently with one warning
// in its own log, and ALSA's own complaints do not reach the terminal.
TEST(AudioFallbackTest, AMissingSoundCardGivesOneWarningAndNoAlsaNoise) {
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv device("AUDIODEV", "hw:97,0");  // no machine has card 97
  qv::LogCapture log;
  std::string printed;
  {
    StderrCapture err;
    auto backend = qv::AudioBackend::create(true);
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->isSilent());
    printed = err.text();
  }
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1);
  EXPECT_TRUE(log.contains("playing silently"));
  EXPECT_EQ(log.count(qv::LogLevel::Error), 0);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace

namespace {

using AudioSystemTest = AudioFiles;

TEST_F(AudioSystemTest, SilentSoundsEndWithTheFrames) {
  qv::Engine engine;
  qv::AudioSystem audio(false);
  EXPECT_EQ(qv::AudioSystem::current(), &audio);
  audio.attach(engine);
  ASSERT_TRUE(audio.clips().add("piece_Buzz", dir_ / "piece_Buzz.wav"));
  qv::AudioSource effects(audio.backend());
  effects.playOneShot(audio.clips().find("piece_Buzz"));
  engine.runFrames(2, 0.1);
  EXPECT_TRUE(effects.isPlaying());
  engine.runFrames(2, 0.1);
  EXPECT_FALSE(effects.isPlaying());
}

TEST_F(AudioSystemTest, SourcesOutlivingTheBackEndFallSilent) {
  auto audio = std::make_unique<qv::AudioSystem>(false);
  audio->clips().add("GamePlay", dir_ / "GamePlay.wav");
  qv::AudioSource music(audio->backend());
  music.setClip(audio->clips().find("GamePlay"));
  music.setLoop(true);
  music.play();
  audio.reset();
  EXPECT_FALSE(music.isPlaying());
  music.play();
  music.setVolume(0.2f);
  music.stop();  // and the destructor: nothing may reach the dead back end
}

}  // namespace
