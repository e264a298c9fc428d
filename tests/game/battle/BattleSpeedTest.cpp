// Battle speed from the settings: at 2x the presentation of a move (tiles eaten and falling, the
// party's attack, the boss's wait and blow) takes half the player's time, and the rules core
// decides exactly what it decides at 1x.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/battle/GameManagerFixture.h"
#include "game/services/GameSettings.h"

namespace battletest {
namespace {

class BattleSpeedTest : public GameManagerFixture {
 protected:
  void TearDown() override {
    UserInfo::UserConfig.reset();
    qv::Time::setTimeScale(1);
    GameManagerFixture::TearDown();
  }

  struct Turn {
    int frames = 0;  // from the release to the next move, in frames of 1/60 s of the player's
    std::vector<std::uint64_t> hashes;
    int32_t hp = 0;
    qv::rules::Board board;
    float timeScale = 0;
  };

  // One battle of node 3 on the same seed at this speed: the longest link, then its turn.
  Turn play(int32_t speed) {
    Turn turn;
    UserInfo::UserConfig = qv::proto::Object();
    GameSettings::SetBattleSpeed(speed, false);
    qv::Random::seedAll(4242);
    startNode(3);
    if (HasFatalFailure()) return turn;
    turn.timeScale = qv::Time::timeScale();
    const GameManagerBot::Link link = GameManagerBot::LongestLink(*manager);
    EXPECT_GE(link.size(), 3u);
    EXPECT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
    bool began = false;
    for (; turn.frames < 60 * 30; ++turn.frames) {
      began = began || manager->TurnPending();
      if (began && !manager->TurnPending()) break;
      step(1);
    }
    EXPECT_TRUE(began) << "the move never began its turn";
    turn.hashes = manager->RulesBattle()->moveHashes();
    turn.hp = manager->PlayerController->Hp;
    EXPECT_TRUE(waitReady(20));
    turn.board = manager->snapshot();
    qv::GameObject::destroy(manager->gameObject());
    step(2);
    manager = nullptr;
    return turn;
  }
};

TEST_F(BattleSpeedTest, TwoTimesHalvesAMovesPresentationAndKeepsItsOutcome) {
  const Turn normal = play(1);
  ASSERT_FALSE(HasFatalFailure());
  const Turn fast = play(2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(normal.timeScale, 1.0f);
  EXPECT_EQ(fast.timeScale, 2.0f);
  EXPECT_EQ(qv::Time::timeScale(), 1.0f) << "the battle's end gives the screens their own pace";
  ASSERT_GT(normal.frames, 60) << "a turn takes more than a second to show";
  std::printf("turn at 1x: %d frames, at 2x: %d frames\n", normal.frames, fast.frames);
  // Half, within a frame or two of rounding at each of the turn's waits.
  EXPECT_NEAR(fast.frames, normal.frames / 2.0, 6) << normal.frames << " / " << fast.frames;
  EXPECT_EQ(fast.hashes, normal.hashes) << "the rules decided the same";
  EXPECT_EQ(fast.hp, normal.hp);
  EXPECT_EQ(fast.board, normal.board);
}

}  // namespace
}  // namespace battletest
