// A paused engine (the app in the background): frames still run, but game time, routines and
// tweens stand still, and everything goes on from where it stood once the pause ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace {

// Sums both deltas, so a paused frame that lets either scaled or unscaled time through leaves a
// nonzero total.
struct Host : qv::Component {
  int updates = 0;
  float seenDelta = 0;
  void update() override {
    ++updates;
    seenDelta += qv::Time::deltaTime() + qv::Time::unscaledDeltaTime();
  }
};

// What the routines of a host did, by kind of wait.
struct Progress {
  int gameTime = 0;
  int frames = 0;
  int until = 0;
  int realTime = 0;
  bool flag = false;
};

// Never returns by itself. It writes through p only when resumed, and no frame runs after the test
// body, where p lives.
qv::Routine everyHalfSecond(Progress* p) {
  for (;;) {
    co_await qv::WaitForSeconds(0.5);
    ++p->gameTime;
  }
}
qv::Routine everyFrame(Progress* p) {
  for (;;) {
    co_await qv::NextFrame{};
    ++p->frames;
  }
}
qv::Routine whenFlagged(Progress* p) {
  co_await qv::WaitUntil([p] { return p->flag; });
  ++p->until;
}
qv::Routine everyRealSecond(Progress* p) {
  for (;;) {
    co_await qv::WaitForSecondsRealtime(1.0);
    ++p->realTime;
  }
}

class Pause : public ::testing::Test {
 protected:
  // The tween manager is global and outlives the engine. Tweens left in it would keep callbacks
  // that refer to locals of a finished test.
  void TearDown() override { qv::TweenManager::global().clear(); }
  qv::Engine engine;
};

TEST_F(Pause, GameAndUnscaledTimeStandWhileFramesAndRealTimeGoOn) {
  Host* host = qv::GameObject::create("Host")->addComponent<Host>();
  engine.runFrames(30, 0.1);
  const double time = engine.clock().time(), unscaled = engine.clock().unscaledTime();
  const double real = engine.clock().realtimeSinceStartup();
  const uint64_t frames = engine.clock().frameCount();
  const int updates = host->updates;
  // Starts the sum afresh so that it covers the paused frames alone.
  host->seenDelta = 0;

  engine.setPaused(true);
  EXPECT_TRUE(engine.paused());
  engine.runFrames(50, 0.1);
  // Compared exactly, since a paused clock must not be touched at all; the clocks that do advance
  // are compared with a tolerance for rounding.
  EXPECT_EQ(engine.clock().time(), time);
  EXPECT_EQ(engine.clock().unscaledTime(), unscaled);
  EXPECT_EQ(engine.clock().fixedStepsThisFrame(), 0);
  EXPECT_EQ(host->seenDelta, 0.f) << "components see no time pass";
  EXPECT_EQ(host->updates, updates + 50) << "frames still run (the network is served)";
  EXPECT_EQ(engine.clock().frameCount(), frames + 50);
  // 50 frames of 0.1 s give the 5 s.
  EXPECT_NEAR(engine.clock().realtimeSinceStartup(), real + 5.0, 1e-9);

  engine.setPaused(false);
  engine.runFrame(0.1);
  EXPECT_NEAR(engine.clock().time(), time + 0.1, 1e-9) << "the pause adds nothing to game time";
  EXPECT_NEAR(engine.clock().unscaledTime(), unscaled + 0.1, 1e-9);
}

TEST_F(Pause, RoutinesHoldButRealTimeWaitsAndResumeOnTheSameGameTime) {
  Host* host = qv::GameObject::create("Host")->addComponent<Host>();
  Progress p;
  host->startRoutine(everyHalfSecond(&p));
  host->startRoutine(everyFrame(&p));
  host->startRoutine(whenFlagged(&p));
  host->startRoutine(everyRealSecond(&p));
  // Half-second waits end at 0.5 and 1.0, the real-time wait at 1.0, and the frame routine steps
  // 12 times.
  engine.runFrames(12, 0.1);  // 1.2 s
  EXPECT_EQ(p.gameTime, 2);
  EXPECT_EQ(p.frames, 12);
  EXPECT_EQ(p.realTime, 1);

  engine.setPaused(true);
  // Set during the pause, so the condition already holds and only the pause keeps the routine
  // waiting.
  p.flag = true;
  engine.runFrames(30, 0.1);  // 3 s of the app in the background
  EXPECT_EQ(p.gameTime, 2) << "a game-time wait does not end";
  EXPECT_EQ(p.frames, 12) << "a routine stepping frame by frame does not step";
  EXPECT_EQ(p.until, 0) << "a routine waiting for a state does not go on";
  // Real time is now 1.2 + 3.0 = 4.2 s, so the waits for seconds 2, 3 and 4 have ended as well.
  EXPECT_EQ(p.realTime, 4) << "real-time waits (the network's ping) go on";

  engine.setPaused(false);
  engine.runFrame(0.1);
  EXPECT_EQ(p.frames, 13);
  EXPECT_EQ(p.until, 1);
  engine.runFrames(2, 0.1);  // game time 1.5: the third half second, as without the pause
  EXPECT_EQ(p.gameTime, 3);
}

TEST_F(Pause, TweensStandStillAndFinishAsIfThereHadBeenNoPause) {
  qv::GameObject* go = qv::GameObject::create("Mover");
  bool moved = false, called = false, unscaledDone = false;
  // Linear from 0 to 10 in one second, so x is ten times the elapsed time and each 0.1 s frame
  // adds 1.
  qv::tween::moveX(go->transform(), 10.f, 1.f).setEase(qv::Ease::Linear).onComplete([&] {
    moved = true;
  });
  // The last argument puts this call on unscaled time. It has 0.5 s behind it when the pause
  // begins and needs 0.25 s more.
  qv::tween::delayedCall(
      0.75f, [&] { unscaledDone = true; }, true);
  engine.runFrames(5, 0.1);
  EXPECT_NEAR(go->transform().position().x, 5.f, 1e-4f);

  engine.setPaused(true);
  qv::tween::delayedCall(0.f, [&] { called = true; });
  // 4 s, longer than either tween has left, so any progress during the pause would show.
  engine.runFrames(40, 0.1);
  EXPECT_NEAR(go->transform().position().x, 5.f, 1e-4f);
  EXPECT_FALSE(called) << "not even a zero-length tween completes while paused";
  EXPECT_FALSE(unscaledDone) << "unscaled tweens stand too: the app's time stands";
  EXPECT_FALSE(moved);

  engine.setPaused(false);
  // Elapsed time goes from 0.5 to 0.8 s: x reaches 8 and the 0.75 s call is due, while the move
  // needs two more frames.
  engine.runFrames(3, 0.1);
  EXPECT_NEAR(go->transform().position().x, 8.f, 1e-4f);
  EXPECT_TRUE(called);
  EXPECT_TRUE(unscaledDone);
  engine.runFrames(2, 0.1);
  EXPECT_TRUE(moved);
}

TEST_F(Pause, ListenersHearChangesOnly) {
  std::vector<std::string> heard;
  const int id = engine.addPauseListener([&](bool p) { heard.push_back(p ? "pause" : "go"); });
  // The engine starts unpaused, so this changes nothing and must not be heard.
  engine.setPaused(false);
  engine.setPaused(true);
  engine.setPaused(true);
  engine.setPaused(false);
  engine.removePauseListener(id);
  // A real change, but it comes after the removal, so the list stays at two entries.
  engine.setPaused(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"pause", "go"}));
}

}  // namespace
