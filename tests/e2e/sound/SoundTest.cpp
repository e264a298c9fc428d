// Sound as a player hears it: the real start-up against the real server serving the generated
// content (its clips included), the home screen and a battle, with SDL's disk audio driver
// standing in for the sound card. The driver writes the mixed samples to a file in real time,
// so this test takes a few seconds of wall time: the samples of each stretch are read back
// from the file and must be sound, or silence once the player has muted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/PopUpEndGame.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/services/InitScene.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"

namespace qv::e2e {
namespace {

// The mixer's device format: 16-bit stereo frames.
constexpr std::uintmax_t kFrameBytes = 4;

// What a stretch of the recorded samples holds.
struct Loudness {
  std::size_t samples = 0;
  int peak = 0;
  std::size_t nonZero = 0;
};

class Sound : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    recording_ = data_.path / "audio.raw";
    saveEnv("SDL_AUDIODRIVER");
    saveEnv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording_.c_str(), 1);
    engine_.makeCurrent();
    Camera::setMain(&camera_);
    GameComponents::SetContent(&library_, &renderer_);
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
    // As the app makes it with --audio.
    audio_ = std::make_unique<AudioSystem>(true);
    audio_->attach(engine_);
  }
  void releaseClient() override {
    if (audio_) audio_->detach();
    audio_.reset();
    for (const auto& [name, value] : savedEnv_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    Camera::setMain(nullptr);
  }
  void saveEnv(const char* name) {
    const char* value = std::getenv(name);
    savedEnv_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  void startClient() {
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = engine_.scenes();
    InitScene::Register(scenes, settings);
    HomeScene::Settings home;
    home.renderer = &renderer_;
    HomeScene::Register(scenes, home);
    BattleScene::Register(scenes);
    scenes.loadScene("InitScene");
  }
  std::string sceneName() { return engine_.scenes().activeScene().name(); }
  void frame() override {
    engine_.runFrame(1.0 / 60);
    noteEffects();
  }
  double now() override { return engine_.clock().time(); }
  void noteEffects() {
    if (SoundController* sound = SoundController::Instance())
      effectsPlayed_ = effectsPlayed_ || sound->soundEffect->isPlaying();
  }
  // Frames for `seconds` of wall time: the device plays in real time, whatever the game clock.
  void runWallTime(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Where the recording stands, on a whole frame.
  std::uintmax_t recorded() const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(recording_, ec);
    return ec ? 0 : size - size % kFrameBytes;
  }
  Loudness loudness(std::uintmax_t from, std::uintmax_t to) const {
    Loudness out;
    std::ifstream in(recording_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<char> bytes(static_cast<std::size_t>(to - from));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8);
      ++out.samples;
      out.peak = std::max(out.peak, std::abs(static_cast<int>(sample)));
      out.nonZero += sample != 0;
    }
    return out;
  }
  std::string musicClip() {
    SoundController* sound = SoundController::Instance();
    return sound && sound->soundMusic->clip() ? sound->soundMusic->clip()->name() : "";
  }
  GameManager* openBattle(int32_t node) {
    if (!BattleScene::OpenNode(node)) return nullptr;
    if (!runUntil([&] { return sceneName() == "CampaignScene"; }, 30)) return nullptr;
    auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
    if (!m || !runUntil([&] { return !m->ListMyHero.empty(); }, 5) || !quiet(m)) return nullptr;
    return m;
  }
  // Up to `moves` links: the tutorial's paths, then the longest.
  bool play(GameManager* m, int moves) {
    for (int move = 0; move < moves && !m->isEndGame; ++move) {
      if (!GameManagerBot::PlayLink(*m, tutorialOrLongestLink(*m), [&] {
            engine_.runFrame(1.0 / 30);
            noteEffects();
          }))
        return false;
      if (!quiet(m)) return false;
    }
    return true;
  }

  Engine engine_;
  NullRenderer renderer_;
  AssetLibrary library_;
  Camera camera_{540, 960};
  std::unique_ptr<AudioSystem> audio_;
  std::filesystem::path recording_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  bool effectsPlayed_ = false;
};

TEST_F(Sound, HomeAndBattlePlayAndTheSoundButtonSilencesThemForTheServerToKeep) {
  Random::seedAll(11);
  ASSERT_FALSE(audio_->backend().isSilent()) << "SDL's disk driver did not open";
  startClient();
  ASSERT_TRUE(runUntil([&] { return HomeController::Instance() != nullptr; }, 120))
      << "start-up ended in scene " << sceneName();
  SoundController* sound = SoundController::Instance();
  ASSERT_NE(sound, nullptr);
  // Every clip the content ships is there by the name the game plays it under.
  for (const char* clip : {"MainHome", "GamePlay", "piece_Buzz", "Attack_Boss", "Boss_Beat",
                           "Boss_Skill", "Victory", "Defeat"})
    EXPECT_TRUE(sound->getSoundByName(clip)) << clip;
  EXPECT_FALSE(sound->IsMute) << "a new player's profile has no \"mute\"";

  // The home screen's music.
  ASSERT_TRUE(runUntil([&] { return musicClip() == "MainHome"; }, 5));
  std::uintmax_t from = recorded();
  runWallTime(0.4);
  Loudness home = loudness(from, recorded());
  EXPECT_GT(home.samples, 10000u);
  EXPECT_GT(home.peak, 500) << "the home screen is silent";

  // A whole battle: its music and the effects of tiles, hits and the rewards popup.
  GameManager* m = openBattle(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(musicClip(), "GamePlay");
  effectsPlayed_ = false;
  from = recorded();
  ASSERT_TRUE(play(m, 12));
  ASSERT_TRUE(m->isEndGame);
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 15));
  Loudness battle = loudness(from, recorded());
  EXPECT_TRUE(effectsPlayed_) << "no effect was played in the battle";
  EXPECT_GT(battle.samples, 10000u);
  EXPECT_GT(battle.peak, 500) << "the battle is silent";
  EXPECT_GT(battle.nonZero, battle.samples / 2);

  // Home again; the sound button mutes, and the server keeps the choice.
  m->popUp->onNextMission();
  ASSERT_TRUE(
      runUntil([&] { return sceneName() == "HomeScene" && HomeController::Instance(); }, 30));
  HomeController* homeScreen = HomeController::Instance();
  ASSERT_NE(homeScreen->btnMuteSound, nullptr);
  ASSERT_TRUE(runUntil([&] { return musicClip() == "MainHome"; }, 5));
  homeScreen->btnMuteSound->onClick().invoke();
  EXPECT_TRUE(sound->IsMute);
  ASSERT_TRUE(runUntil(
      [&] {
        return server.sqlInt(
                   "SELECT COUNT(*) FROM users WHERE "
                   "json_extract(user_config, '$.mute') = 1") == 1;
      },
      10))
      << "the server never stored the mute choice";
  // The music fades out over 0.3 s of game time; what the device had mixed before plays out.
  runUntil([] { return false; }, 0.5);
  runWallTime(0.15);

  // Muted, a battle still plays its music and effects, at volume 0: nothing is heard.
  from = recorded();
  runWallTime(0.3);
  m = openBattle(2);
  ASSERT_NE(m, nullptr);
  effectsPlayed_ = false;
  ASSERT_TRUE(play(m, 3));
  EXPECT_EQ(musicClip(), "GamePlay");
  EXPECT_TRUE(effectsPlayed_) << "muting must silence the effects, not skip them";
  Loudness muted = loudness(from, recorded());
  EXPECT_GT(muted.samples, 10000u);
  EXPECT_EQ(muted.peak, 0) << muted.nonZero << " of " << muted.samples << " samples sound";
}

}  // namespace
}  // namespace qv::e2e
