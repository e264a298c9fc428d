/*
 * Covers the single tween: its value over time, delay, loops, callbacks, pausing, restarting,
 * killing and the death of its target. The fixture supplies a shared box with the values to
 * animate, a log of named events and step, which advances the manager by a game time, optionally
 * several times over and with a separate real time. A tween reads its start value when it starts,
 * and by default it is removed on completion, after which its handle reads inactive. Where one
 * test runs several tweens on the same value, an unfinished one is cleared first so that the two
 * don't both write it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TweenTestSupport.h"

namespace {

using qv::Ease;
using qv::LoopType;
using qv::TweenHandle;
using qv::Vec3;
namespace tween = qv::tween;

class TweenTest : public qv::testing::TweenFixture {};

TEST_F(TweenTest, EndsExactlyOnTheEndValueWhateverTheEaseAndFrameTimes) {
  struct Case {
    Ease ease;
    float start, end, duration, dt;
  };
  // The cases take in overshooting curves, a start equal to its end and a frame longer than half
  // the duration. From 1e4 to 1e-3, start + (end - start) in floats gives 0.0009765625, so the end
  // value itself has to be written for the exact comparison to hold.
  const Case cases[] = {
      {Ease::OutQuad, 0.1f, 0.7f, 0.35f, 1 / 60.f},   {Ease::OutBack, -3.3f, 12.9f, 1.f, 0.07f},
      {Ease::InOutSine, 1e4f, 1e-3f, 0.3f, 1 / 30.f}, {Ease::OutElastic, 0.f, 0.3f, 0.5f, 0.3f},
      {Ease::Linear, 5.f, 5.f, 0.2f, 1 / 60.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qv::easeName(c.ease));
    box->x = c.start;
    int completions = 0;
    auto h = tweenX(c.end, c.duration).setEase(c.ease).onComplete([&] { ++completions; });
    // The cap stops the loop if a tween never ends; the longest case here needs only some twenty
    // frames.
    for (int i = 0; i < 200 && h.isActive(); ++i)
      step(c.dt);
    EXPECT_EQ(box->x, c.end);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.isActive());  // auto-killed, the handle reads gone
    step(c.dt);
    EXPECT_EQ(box->x, c.end);
  }
}

TEST_F(TweenTest, FollowsItsEaseAndDefaultsToOutQuad) {
  tweenX(1, 1);
  step(0.5f);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75; InCubic below is 0.5 cubed, 0.125.
  EXPECT_FLOAT_EQ(box->x, 0.75f);

  box->x = 0;
  manager().clear();
  tweenX(1, 1).setEase("InCubic");
  step(0.5f);
  EXPECT_FLOAT_EQ(box->x, 0.125f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
  auto h = tweenX(10, 1).setDelay(0.5f).setEase(Ease::Linear).onStart(log("start"));
  step(0.25f);
  EXPECT_TRUE(events.empty());
  box->x = 2;  // moved during the delay: the tween starts from here
  // The delay ends exactly here, so the tween starts with no time run yet and x stays at 2. Half a
  // second later it is at 2 + 0.5 * (10 - 2) = 6.
  step(0.25f);
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  EXPECT_FLOAT_EQ(box->x, 2);
  step(0.5f);
  EXPECT_FLOAT_EQ(box->x, 6);
  EXPECT_FLOAT_EQ(h.elapsed(), 0.5f);
}

TEST_F(TweenTest, DelayedCallFiresOnceOnTheFrameItsTimeIsReached) {
  int calls = 0;
  float firedAt = -1, now = 0;
  tween::delayedCall(0.3f, [&] {
    ++calls;
    firedAt = now;
  });
  for (int i = 0; i < 10; ++i) {
    // Advanced before the step, so the callback sees the time of its own frame; firing one frame
    // late would record 0.4.
    now += 0.1f;
    step(0.1f);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(firedAt, 0.3f, 1e-6f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncremental) {
  struct Case {
    LoopType type;
    float at05, at15, atEnd;
  };
  const Case cases[] = {
      {LoopType::Restart, 0.5f, 0.5f, 1.f},
      {LoopType::Yoyo, 0.5f, 0.5f, 0.f},  // the second pass runs back
      {LoopType::Incremental, 0.5f, 1.5f, 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    manager().clear();
    events.clear();
    box->x = 0;
    tweenX(1, 1)
        .setEase(Ease::Linear)
        .setLoops(2, c.type)
        .onStepComplete(log("step"))
        .onComplete(log("done"));
    step(0.5f);
    EXPECT_FLOAT_EQ(box->x, c.at05);
    // This step crosses the end of the first pass, and the 0.25 s left over must carry into the
    // second. At 1.5 s Incremental is at 1 + 0.5, since each pass builds on the end of the last.
    step(0.75f);  // 1.25: into the second loop
    step(0.25f);
    EXPECT_FLOAT_EQ(box->x, c.at15);
    step(0.75f);
    EXPECT_EQ(box->x, c.atEnd);
    EXPECT_EQ(events, (std::vector<std::string>{"step", "step", "done"}));
  }
}

TEST_F(TweenTest, YoyoRunsTheCurveBackwardsAndEndlessLoopsKeepGoing) {
  auto h = tweenX(1, 1).setEase(Ease::InQuad).setLoops(-1, LoopType::Yoyo);
  step(1.25f);  // back pass at 0.25: the curve read at 0.75
  // 0.75 squared. Easing afresh from the end instead would give 1 - 0.25 * 0.25 = 0.9375.
  EXPECT_FLOAT_EQ(box->x, 0.5625f);
  step(100.f);
  EXPECT_TRUE(h.isPlaying());
  // The full duration of endless loops is infinite; passing false asks for a single pass.
  EXPECT_TRUE(std::isinf(h.duration()));
  EXPECT_FLOAT_EQ(h.duration(false), 1.f);
}

TEST_F(TweenTest, RelativeAndFrom) {
  box->x = 2;
  tweenX(3, 1).setRelative();
  step(1);
  EXPECT_EQ(box->x, 5);

  box->x = 2;
  // The given value becomes the start, and the value the box had, 2, becomes the end; halfway lies
  // 3.5.
  tweenX(5, 1).setEase(Ease::Linear).from();
  EXPECT_EQ(box->x, 5);  // jumps to the given value at once
  step(0.5f);
  EXPECT_FLOAT_EQ(box->x, 3.5f);
  step(0.5f);
  EXPECT_EQ(box->x, 2);
}

TEST_F(TweenTest, UnscaledTweensRunOnRealTime) {
  auto* b = box.get();
  auto game = tweenX(1, 1).setEase(Ease::Linear);
  auto real = tween::to([b] { return b->v.x; }, [b](const float& x) { b->v.x = x; }, 1, 1, box)
                  .setEase(Ease::Linear)
                  .setUnscaled();
  step(0, 1, 0.5f);  // the game is paused, real time goes on
  EXPECT_EQ(box->x, 0);
  EXPECT_FLOAT_EQ(box->v.x, 0.5f);
  EXPECT_FLOAT_EQ(game.elapsed(), 0);
  EXPECT_FLOAT_EQ(real.elapsed(), 0.5f);
}

TEST_F(TweenTest, PausePlayAndRestart) {
  auto h = tweenX(1, 1).setEase(Ease::Linear).onStart(log("start"));
  step(0.5f);
  h.pause();
  EXPECT_TRUE(h.isActive());
  EXPECT_FALSE(h.isPlaying());
  step(0.25f);
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  h.play();
  step(0.25f);
  EXPECT_FLOAT_EQ(box->x, 0.75f);

  box->x = 9;  // restart uses the start value it read, not the target's value now
  h.restart();
  EXPECT_EQ(box->x, 0);
  step(0.25f);
  EXPECT_FLOAT_EQ(box->x, 0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "start"}));
}

TEST_F(TweenTest, WithoutAutoKillAFinishedTweenStaysAndCanReplay) {
  auto h = tweenX(1, 1).setAutoKill(false).onComplete(log("done"));
  step(1.5f);
  // Active means that the tween still exists, not that it moves: a finished one kept this way is
  // active and complete but not playing.
  EXPECT_TRUE(h.isActive());
  EXPECT_TRUE(h.isComplete());
  EXPECT_FALSE(h.isPlaying());
  h.restart();
  EXPECT_EQ(box->x, 0);
  step(1);
  EXPECT_EQ(box->x, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"done", "done"}));
}

TEST_F(TweenTest, CallbacksRunInOrder) {
  tweenX(1, 0.5f)
      .onStart(log("start"))
      .onUpdate(log("update"))
      .onStepComplete(log("step"))
      .onComplete(log("complete"))
      .onKill(log("kill"));
  // The second step finishes the tween, so its last update comes before step, complete and kill.
  // The third must log nothing.
  step(0.25f, 3);
  EXPECT_EQ(events,
            (std::vector<std::string>{"start", "update", "update", "step", "complete", "kill"}));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
  struct Case {
    const char* what;
    float delay;
    int loops;
    float playFirst;
    float expected;
  };
  // The end is 4 even where the tween hasn't left its delay, or has no last pass to jump to.
  const Case cases[] = {
      {"running", 0, 1, 0.5f, 4},
      {"still in its delay", 2, 1, 0.5f, 4},
      {"endless yoyo, first pass", 0, -1, 0.25f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager().clear();
    box->x = 0;
    int completions = 0, kills = 0;
    TweenHandle h = tweenX(4, 1).setDelay(c.delay).setLoops(c.loops, LoopType::Yoyo);
    // Killing again from inside the completion must not complete it twice.
    h.onComplete([&] {
       ++completions;
       h.kill(true);
     }).onKill([&] { ++kills; });
    step(c.playFirst);
    h.kill(true);
    EXPECT_EQ(box->x, c.expected);
    h.kill(true);
    step(1, 3);
    EXPECT_EQ(box->x, c.expected);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.isActive());
  }
}

TEST_F(TweenTest, KillWithoutCompleteStopsWhereItIs) {
  auto h = tweenX(1, 1).setEase(Ease::Linear).onComplete(log("complete")).onKill(log("kill"));
  step(0.5f);
  h.kill();
  step(1);
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  EXPECT_EQ(events, std::vector<std::string>{"kill"});
  EXPECT_EQ(manager().activeCount(), 0);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutCallingBack) {
  auto running = tweenX(1, 1).onUpdate(log("update")).onComplete(log("complete"));
  auto paused = tweenV({1, 1, 1}, 1).onKill(log("kill"));
  // A virtual tween has no target of its own, so the link gives it one to die with.
  auto linked = tween::virtualFloat(0, 1, 1, [this](float) { events.push_back("value"); })
                    .setLink(box)
                    .onKill(log("kill"));
  step(0.25f);
  // A paused tween isn't advanced, yet it has to be removed too when its target goes.
  paused.pause();
  events.clear();
  std::weak_ptr<qv::testing::Box> token = box;
  box.reset();  // the target is destroyed mid-tween
  // Proves that no tween owns its target; if one did, the box would still be alive and the checks
  // below would say nothing.
  ASSERT_TRUE(token.expired());
  step(0.25f, 8);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(running.isActive());
  EXPECT_FALSE(paused.isActive());
  EXPECT_FALSE(linked.isActive());
  EXPECT_EQ(manager().activeCount(), 0);
  running.kill(true);  // harmless on a dead tween
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenTest, KillTweensOfATargetLeavesOthersAlone) {
  auto mine1 = tweenX(1, 1).onComplete(log("mine"));
  auto mine2 = tweenV({1, 0, 0}, 1);
  auto other = std::make_shared<qv::testing::Box>();
  auto* o = other.get();
  auto theirs = tween::to([o] { return o->x; }, [o](const float& x) { o->x = x; }, 1, 1, other);
  step(0.5f);
  // Returns how many were killed. With true each jumps to its end and completes, so "mine" is
  // logged although only half the time has passed.
  EXPECT_EQ(tween::killTweensOf(box, true), 2);
  EXPECT_EQ(box->x, 1);
  EXPECT_EQ(box->v, (Vec3{1, 0, 0}));
  EXPECT_EQ(events, std::vector<std::string>{"mine"});
  EXPECT_FALSE(mine1.isActive());
  EXPECT_FALSE(mine2.isActive());
  EXPECT_TRUE(theirs.isActive());
  EXPECT_EQ(tween::killTweensOf(box), 0);
}

TEST_F(TweenTest, ATweenMadeInACompletionCallbackRuns) {
  TweenHandle second;
  tweenX(1, 0.5f).onComplete(
      [&] { second = tweenX(3, 0.5f).setEase(Ease::Linear).onComplete(log("second done")); });
  step(0.5f);
  EXPECT_EQ(box->x, 1);
  EXPECT_TRUE(second.isActive());
  step(0.25f);
  EXPECT_FLOAT_EQ(box->x, 2);
  step(0.25f);
  EXPECT_EQ(box->x, 3);
  EXPECT_EQ(events, std::vector<std::string>{"second done"});
}

TEST_F(TweenTest, ElapsedAndDurationCountLoopsButNotTheDelay) {
  auto h = tweenX(1, 1).setDelay(0.5f).setLoops(3);
  EXPECT_FLOAT_EQ(h.duration(), 3);
  EXPECT_FLOAT_EQ(h.duration(false), 1);
  step(2);
  // Of the 2 s, 0.5 went into the delay. The remaining 1.5 are one full loop and half of the
  // second.
  EXPECT_FLOAT_EQ(h.elapsed(), 1.5f);
  EXPECT_FLOAT_EQ(h.elapsed(false), 0.5f);
  EXPECT_TRUE(h.isPlaying());
  EXPECT_FALSE(h.isComplete());
}

TEST_F(TweenTest, VirtualValueAndColourFade) {
  std::vector<float> seen;
  tween::virtualFloat(1, 0, 0.5f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear);
  step(0.25f, 3);
  // Two values for three steps: nothing is written at creation, and nothing after the end.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.f}));

  auto* b = box.get();
  b->c = {0.2f, 0.4f, 0.6f, 1};
  tween::fade([b] { return b->c; }, [b](const qv::Color& c) { b->c = c; }, 0, 1, box)
      .setEase(Ease::Linear);
  step(0.5f);
  // Writing back the whole colour read at the start would return red to 0.2.
  b->c.r = 1;  // a colour change meanwhile is kept: the fade writes alpha only
  step(0.5f);
  EXPECT_EQ(b->c, (qv::Color{1, 0.4f, 0.6f, 0}));
}

}  // namespace
