// A campaign battle while the app is in the background: the window's focus is lost in the
// middle of a move (the engine's own focus event, through the event system), and the battle's
// clock, its routines and tweens stand still and its music falls silent, until the focus comes
// back; then the move plays on exactly as it would have without the pause. The music goes
// through SDL's disk audio driver, which writes the mixed samples to a file in real time: the
// silence is measured over about half a second of wall time.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "engine/app/BackgroundPause.h"
#include "engine/app/InputQueue.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Platform.h"
#include "game/battle/GameManagerFixture.h"
#include "game/battle/TargetPoint.h"
#include "game/board/HexaController.h"
#include "game/services/SoundController.h"

namespace battletest {
namespace {

namespace fs = std::filesystem;

// A looping 16-bit mono WAV: a square wave, loud enough to find in the recording.
void writeWav(const fs::path& file, float seconds) {
  const uint32_t rate = 22050, frames = uint32_t(seconds * float(rate)), bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i)
    u16((i / 25) % 2 ? 9000 : uint16_t(-9000));
}

// When the move's effects came, in game seconds after the release.
struct Timeline {
  std::optional<double> bossHit, playerHit, nextMove;
};

class BattlePause : public GameManagerFixture {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qv_bpause_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    recording_ = dir_ / "audio.raw";
    writeWav(dir_ / "GamePlay.wav", 0.5f);
    saveEnv("SDL_AUDIODRIVER", "disk");
    saveEnv("SDL_DISKAUDIOFILE", recording_.c_str());
    GameManagerFixture::SetUp();
    audio_ = std::make_unique<qv::AudioSystem>(true);
    audio_->attach(engine);
    ASSERT_TRUE(audio_->clips().add("GamePlay", dir_ / "GamePlay.wav"));
    sound_ = qv::GameObject::create("SoundController")->addComponent<SoundController>();
    sound_->listSound = audio_->clips().all();
    platform_ = std::make_unique<qv::Platform>((dir_ / "data").string());
    pause_ = std::make_unique<qv::BackgroundPause>(engine, platform_->app());
    events_.attach(engine);
  }
  void TearDown() override {
    events_.detach();
    pause_.reset();
    platform_.reset();
    if (audio_) audio_->detach();
    GameManagerFixture::TearDown();
    for (const auto& [name, value] : savedEnv_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    fs::remove_all(dir_);
  }
  void saveEnv(const char* name, const char* value) {
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value, 1);
  }
  void focus(bool gained) {
    qv::InputEvent e;
    e.type = gained ? qv::InputEventType::FocusGained : qv::InputEventType::FocusLost;
    qv::InputQueue::main().push(e);
  }
  int32_t bossHp() const {
    auto* boss = static_cast<HeroController*>(manager->ListEnemyHero[0].get());
    return boss->GetGauge()->GetHp();
  }
  // Frames until the move is over; `during` runs after each frame with the seconds since the
  // release.
  Timeline play(const GameManagerBot::Link& link, const std::function<void(double)>& during) {
    const int32_t hp0 = bossHp(), player0 = manager->PlayerController->Hp;
    EXPECT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
    const double released = now();
    Timeline t;
    for (int frame = 0; frame < 60 * 20 && !t.nextMove; ++frame) {
      step(1);
      const double since = now() - released;
      if (!t.bossHit && bossHp() != hp0) t.bossHit = since;
      if (!t.playerHit && manager->PlayerController->Hp != player0) t.playerHit = since;
      if (t.playerHit && GameManagerBot::Ready(*manager)) t.nextMove = since;
      if (during) during(since);
    }
    return t;
  }
  // Wall time at 60 frames a second; the disk driver records meanwhile.
  void runWallTime(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::uintmax_t recorded() const {
    std::error_code ec;
    const auto size = fs::file_size(recording_, ec);
    return ec ? 0 : size - size % 4;
  }
  int peak(std::uintmax_t from, std::uintmax_t to) const {
    std::ifstream in(recording_, std::ios::binary);
    in.seekg(std::streamoff(from));
    std::vector<char> b(size_t(to - from));
    in.read(b.data(), std::streamsize(b.size()));
    int out = 0;
    for (size_t i = 0; i + 1 < size_t(in.gcount()); i += 2)
      out = std::max(out, std::abs(int(int16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8))));
    return out;
  }
  // Everything of the battle that moves: tile places, figures' places, HP, counters, clock.
  std::string stateText() {
    std::string s = std::to_string(now()) + " turns " + std::to_string(manager->turnOfGame) +
                    " boss " + std::to_string(bossHp()) + " player " +
                    std::to_string(manager->PlayerController->Hp) + " tweens " +
                    std::to_string(qv::TweenManager::global().activeCount()) + " routines " +
                    std::to_string(engine.routines().count()) + "\n";
    for (const auto& object : engine.scenes().objects())
      if (object && !object->isDestroying() && object->activeInHierarchy()) {
        const qv::Vec3 p = object->transform().position();
        const qv::Vec3 k = object->transform().localScale();
        s += object->name() + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
             std::to_string(k.x) + "\n";
      }
    return s;
  }

  fs::path dir_, recording_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  std::unique_ptr<qv::AudioSystem> audio_;
  SoundController* sound_ = nullptr;
  std::unique_ptr<qv::Platform> platform_;
  std::unique_ptr<qv::BackgroundPause> pause_;
  qv::EventSystem events_;
};

TEST_F(BattlePause, LosingTheFocusMidMoveHoldsTheBattleAndItsMusicUntilItComesBack) {
  if (audio_->backend().isSilent()) GTEST_SKIP() << "SDL's disk driver did not open";
  // The same battle twice (a fixed seed and a replay): once as it plays, once with a pause.
  bool seeded = false;
  startNode(3);
  manager->battleSetupHook = [&seeded](qv::rules::BattleSetup& s) {
    s.seed = 9001;
    seeded = true;
  };
  manager->onReplayGame();
  ASSERT_TRUE(seeded);
  ASSERT_TRUE(waitReady(10));
  const GameManagerBot::Link link = GameManagerBot::LongestLink(*manager);
  ASSERT_GE(link.size(), 3u);
  const Timeline plain = play(link, {});
  ASSERT_TRUE(plain.bossHit && plain.playerHit && plain.nextMove) << "the boss never acted";
  const auto hashesPlain = manager->RulesBattle()->moveHashes();

  manager->onReplayGame();
  ASSERT_TRUE(waitReady(10));
  ASSERT_EQ(GameManagerBot::LongestLink(*manager), link) << "the replay starts on the same board";
  ASSERT_TRUE(sound_->soundMusic->isPlaying());
  // The pause falls after the boss was hit and before it acts: its 1 s wait, falling tiles
  // and the gauge's bar are all under way.
  const double pauseAt = *plain.bossHit + 0.1;
  ASSERT_LT(pauseAt + 0.2, *plain.playerHit);
  std::string before, during;
  bool paused = false;
  const Timeline held = play(link, [&](double since) {
    if (paused || since < pauseAt) return;
    paused = true;
    focus(false);
    step(1);  // the event system takes the focus event in this frame's input step
    ASSERT_TRUE(engine.paused());
    before = stateText();
    const std::uintmax_t from = recorded();
    runWallTime(0.2);  // what the device mixed before the pause plays out
    const std::uintmax_t silentFrom = recorded();
    runWallTime(0.3);
    const std::uintmax_t silentTo = recorded();
    for (int i = 0; i < 600; ++i)  // ten more seconds of frames in the background
      step(1);
    during = stateText();
    EXPECT_GT(from, 0u);
    EXPECT_GT(silentTo - silentFrom, 8000u) << "the device kept writing";
    EXPECT_EQ(peak(silentFrom, silentTo), 0) << "the music is paused";
    EXPECT_TRUE(sound_->soundMusic->isPlaying()) << "held, not stopped";
    focus(true);
    step(1);
    ASSERT_FALSE(engine.paused());
  });
  ASSERT_TRUE(paused);
  EXPECT_EQ(during, before) << "nothing of the battle moved while it was paused";
  ASSERT_TRUE(held.bossHit && held.playerHit && held.nextMove);
  // The frame that took the focus back ran no game time: the move goes on from where it was.
  EXPECT_NEAR(*held.bossHit, *plain.bossHit, 1e-6);
  EXPECT_NEAR(*held.playerHit, *plain.playerHit, 1e-6) << "the boss acted as late as before";
  EXPECT_NEAR(*held.nextMove, *plain.nextMove, 1e-6);
  EXPECT_EQ(manager->RulesBattle()->moveHashes(), hashesPlain);
  EXPECT_EQ(manager->BoardMismatches(), 0);

  // And the music plays on.
  const std::uintmax_t from = recorded();
  runWallTime(0.25);
  EXPECT_GT(peak(from, recorded()), 1000);
}

}  // namespace
}  // namespace battletest
