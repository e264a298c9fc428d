/*
 * Checks how the sound controller fades, swaps, mutes and stops music, and how its mute state is
 * tied to the user configuration. The fixture gives it three named clips without any audio files
 * and moves time in steps of 0.05 seconds, so tests can look at the volume in the middle of a
 * fade. The user configuration is static, so it is cleared around each fixture test. The last test
 * leaves the fixture and loads clips from WAV files that writeWav puts into a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"

namespace {

using qv::proto::Object;

class SoundControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the controller exists, so that a mute setting left by another test cannot
    // reach it.
    UserInfo::UserConfig.reset();
    sound = SoundController::Create();
    for (const char* name : {"MainHome", "GamePlay", "piece_Buzz"}) {
      // Thirty seconds is far longer than any test runs, so when isPlaying turns false it is the
      // controller's doing and not the end of a clip.
      sound->listSound.push_back(std::make_shared<qv::AudioClip>(name, 30.0f));
    }
  }
  void TearDown() override { UserInfo::UserConfig.reset(); }
  void run(double seconds) {
    // Adding 0.05 repeatedly can land just below the target and cause one frame too many. The
    // small margin prevents that: run(0.2) is exactly 4 frames.
    for (double t = 0; t < seconds - 1e-9; t += 0.05)
      engine.runFrame(0.05);
  }
  float musicVolume() const { return sound->soundMusic->volume(); }
  // Gives an empty name while no clip is set, so tests can compare without a null check.
  std::string musicClip() const {
    return sound->soundMusic->clip() ? sound->soundMusic->clip()->name() : "";
  }

  qv::Engine engine;
  SoundController* sound = nullptr;
};

TEST_F(SoundControllerTest, MusicSwapsAfterAFadeAndLoops) {
  EXPECT_FLOAT_EQ(musicVolume(), SoundController::MAX_VOL);
  sound->PlaySoundMusic("MainHome");
  run(0.5);
  EXPECT_EQ(musicClip(), "MainHome");
  EXPECT_TRUE(sound->soundMusic->isPlaying());
  EXPECT_TRUE(sound->soundMusic->loop());
  EXPECT_FLOAT_EQ(musicVolume(), SoundController::MAX_VOL);

  sound->PlaySoundMusic("GamePlay");
  run(0.2);  // fading the old track out
  // The clip changes only after the old track has faded. At 0.2 seconds the old one is still set
  // at a partial volume; by 0.5 seconds the new one plays at full volume.
  EXPECT_EQ(musicClip(), "MainHome");
  EXPECT_GT(musicVolume(), 0.0f);
  EXPECT_LT(musicVolume(), SoundController::MAX_VOL);
  run(0.3);
  EXPECT_EQ(musicClip(), "GamePlay");
  EXPECT_FLOAT_EQ(musicVolume(), SoundController::MAX_VOL);
}

TEST_F(SoundControllerTest, MuteFadesTheMusicButKeepsItPlayingAndUnmuteRestoresAtOnce) {
  sound->PlaySoundMusic("MainHome");
  run(0.5);
  sound->MuteSound();
  EXPECT_TRUE(sound->IsMute);
  // Effects go silent at once, while music fades: still audible after 0.15 seconds, at zero after
  // 0.35.
  EXPECT_FLOAT_EQ(sound->soundEffect->volume(), 0.0f);
  run(0.15);
  EXPECT_GT(musicVolume(), 0.0f);
  run(0.2);
  EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
  // A mute turns the volume down but does not stop the track, which is why unmuting can go on with
  // the same clip.
  EXPECT_TRUE(sound->soundMusic->isPlaying());

  // Unmuting in the middle of a fade stops it: the volume stays up.
  sound->MuteSound();
  run(0.1);
  sound->UnMuteSound();
  EXPECT_FALSE(sound->IsMute);
  EXPECT_FLOAT_EQ(musicVolume(), SoundController::MAX_VOL);
  EXPECT_FLOAT_EQ(sound->soundEffect->volume(), SoundController::MAX_VOL);
  // Time passes after the unmute to show that no leftover fade pulls the volume down again.
  run(0.5);
  EXPECT_FLOAT_EQ(musicVolume(), SoundController::MAX_VOL);
  EXPECT_EQ(musicClip(), "MainHome");
  EXPECT_TRUE(sound->soundMusic->isPlaying());
}

// Swapping tracks normally ends at full volume; while muted the new clip must start and play at
// zero.
TEST_F(SoundControllerTest, ANewTrackWhileMutedStaysSilent) {
  sound->MuteSound();
  sound->PlaySoundMusic("GamePlay");
  run(0.5);
  EXPECT_EQ(musicClip(), "GamePlay");
  EXPECT_TRUE(sound->soundMusic->isPlaying());
  EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
}

TEST_F(SoundControllerTest, StopFadesOutThenStops) {
  sound->PlaySoundMusic("MainHome");
  run(0.5);
  qv::LogCapture log;
  sound->StopSoundMusic();
  EXPECT_TRUE(log.contains("StopSoundMusic "));
  // This fade is longer than the one between tracks: the music still plays after 0.5 seconds and
  // has stopped by 1.1.
  run(0.5);
  EXPECT_TRUE(sound->soundMusic->isPlaying());
  run(0.6);
  EXPECT_FALSE(sound->soundMusic->isPlaying());
}

TEST_F(SoundControllerTest, UnknownClipsPlayNothing) {
  EXPECT_EQ(sound->getSoundByName("nope"), nullptr);
  EXPECT_EQ(sound->getSoundByName("GamePlay")->name(), "GamePlay");
  sound->PlaySoundMusic("MainHome");
  run(0.5);
  // An unknown name does not leave the old track running: the current music ends and nothing takes
  // its place.
  sound->PlaySoundMusic("nope");
  run(0.5);
  EXPECT_FALSE(sound->soundMusic->isPlaying());
  sound->PlaySoundEffect("nope");
  EXPECT_FALSE(sound->soundEffect->isPlaying());
  sound->PlaySoundEffect("piece_Buzz");
  EXPECT_TRUE(sound->soundEffect->isPlaying());
}

// Only the integer 1 mutes. A missing configuration, a missing key, another number or the text "1"
// all leave the sound on.
TEST_F(SoundControllerTest, InitSoundFollowsTheUserConfiguration) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // JSON of the user configuration; none: absent
    bool muted;
  };
  const std::vector<Case> cases = {
      {"no configuration", std::nullopt, false}, {"no mute key", "{}", false},
      {"mute 0", R"({"mute":0})", false},        {"mute 1", R"({"mute":1})", true},
      {"mute 2", R"({"mute":2})", false},        {"mute as text", R"({"mute":"1"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller is shared by all cases, so the mute from an earlier case has to be undone
    // first.
    sound->UnMuteSound();
    UserInfo::UserConfig.reset();
    if (c.config) UserInfo::UserConfig = Object::fromJson(*c.config).value();
    sound->InitSound();
    EXPECT_EQ(sound->IsMute, c.muted);
    // Longer than the mute fade, so a muted case has reached zero by now.
    run(0.4);
    EXPECT_FLOAT_EQ(musicVolume(), c.muted ? 0.0f : SoundController::MAX_VOL);
  }
}

TEST_F(SoundControllerTest, ChangeSoundStateWritesMuteIntoTheUserConfiguration) {
  UserInfo::UserConfig = Object::fromJson(R"({"mute":0,"lang":"en"})").value();
  sound->ChangeSoundState();
  EXPECT_TRUE(sound->IsMute);
  // The default of -1 keeps a missing key from passing as a real 0 or 1. The language entry must
  // survive, as only the mute value is rewritten.
  EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 1);
  EXPECT_EQ(UserInfo::UserConfig->getString("lang"), "en");
  sound->ChangeSoundState();
  EXPECT_FALSE(sound->IsMute);
  EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 0);

  // Before any login there is no configuration yet: one is made.
  UserInfo::UserConfig.reset();
  // The controller was left unmuted above, so this toggle mutes it and the new configuration holds
  // 1.
  sound->ChangeSoundState();
  ASSERT_TRUE(UserInfo::UserConfig);
  EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 1);
}

// A 16-bit mono PCM WAV file of `frames` silent frames at 8000 Hz.
void writeWav(const std::filesystem::path& file, std::uint32_t frames) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // Copies the number's bytes as they lie in memory. WAV fields are little-endian, so the header
  // comes out right on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // Size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
  // chunk header, then 2 bytes per frame. For 8000 frames that is 16036.
  u32(36 + frames * 2);
  out.write("WAVEfmt ", 8);
  // Length of the format chunk. Its fields follow in fixed order: PCM, one channel, sample rate,
  // bytes per second (8000 * 2), bytes per frame, bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i)
    u16(0);
}

// The clips come from the resource folder the app ships, by their file names.
TEST(SoundControllerClipsTest, TheResourceFoldersSoundsAreTheClipsByName) {
  std::random_device rd;
  // Two random numbers in the name keep runs on the same machine out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() /
                    ("qv_sounds_" + std::to_string(rd()) + std::to_string(rd()));
  // 8000 frames at 8000 Hz last one second, the length checked below; 800 frames last a tenth of
  // that.
  writeWav(root / "Sounds" / "MainHome.wav", 8000);
  writeWav(root / "Sounds" / "piece_Buzz.wav", 800);
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // clips are loaded. It must not count as a clip.
  std::ofstream(root / "Sounds" / "readme.txt") << "not a sound";
  qv::Engine engine;
  SoundController* sound = qv::GameObject::create("Sound")->addComponent<SoundController>();
  sound->LoadClips(qv::ResourceFolder(root.string()));
  ASSERT_EQ(sound->listSound.size(), 2u);
  ASSERT_TRUE(sound->getSoundByName("MainHome"));
  EXPECT_NEAR(sound->getSoundByName("MainHome")->seconds(), 1.0f, 1e-3);
  sound->PlaySoundEffect("piece_Buzz");
  EXPECT_TRUE(sound->soundEffect->isPlaying());

  // A folder without sounds: one warning, and the game goes on without sound.
  SoundController* silent = qv::GameObject::create("Silent")->addComponent<SoundController>();
  qv::LogCapture log;
  silent->LoadClips(qv::ResourceFolder((root / "nothing").string()));
  EXPECT_TRUE(silent->listSound.empty());
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1);
  EXPECT_EQ(log.count(qv::LogLevel::Error), 0);
  // No check follows: with an empty clip list the call simply has to return.
  silent->PlaySoundMusic("MainHome");
  std::filesystem::remove_all(root);
}

}  // namespace
