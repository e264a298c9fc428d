/*
 * Builds sequences out of tweens, intervals, callbacks and other sequences, then steps time to
 * check when each part runs and what is left at the end. Two kinds of record are used: the at
 * callbacks store the clock kept by run, while the fixture's log stores only the order of events.
 * A sequence is the single top-level tween for its parts, so looping, restarting and killing are
 * done through its handle. Parts have to be placed before the sequence starts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"

namespace {

using qv::Ease;
using qv::LoopType;
using qv::SequenceHandle;
using qv::TweenHandle;
namespace tween = qv::tween;

class SequenceTest : public qv::testing::TweenFixture {
 protected:
  // Records the sequence time at which each named event fires.
  qv::Tween::Callback at(std::string name) {
    // A name that fires again overwrites its earlier time, so the map shows the last firing, not
    // how many there were.
    return [this, name] { times[name] = now; };
  }
  void run(float dt, float until) {
    // The small margin keeps rounding in the summed clock from adding one frame too many.
    while (now < until - 1e-6f) {
      // The clock moves before the step, so a callback records the time at the end of the frame in
      // which it fires.
      now += dt;
      step(dt);
    }
  }
  // A tween on a target of its own (each lives as long as the fixture).
  TweenHandle extra(float duration, std::string name) {
    auto b = std::make_shared<qv::testing::Box>();
    // The list owns the target. Without it the box would be freed when this method returns, and
    // the tween would die with it.
    boxes.push_back(b);
    auto* p = b.get();
    return tween::to([p] { return p->x; }, [p](const float& x) { p->x = x; }, 1, duration, b)
        .onStart(at(name + " start"))
        .onComplete(at(name + " end"));
  }

  float now = 0;
  std::map<std::string, float> times;
  std::vector<std::shared_ptr<qv::testing::Box>> boxes;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksRunAtTheirTimes) {
  SequenceHandle seq = tween::sequence();
  // On the timeline before the final shift, E is placed at 1.5, waits 0.25 and ends at 2.
  // Prepending 0.5 moves everything, the callback inserted at 0 included, so E starts at 2.25 and
  // the length is 2.5.
  seq.insertCallback(0, at("first"))
      .append(extra(1, "A"))                      // 0 .. 1
      .join(extra(0.5f, "B"))                     // 0 .. 0.5
      .appendInterval(0.5f)                       // sequence now 1.5 long
      .appendCallback(at("call"))                 // at 1.5
      .insert(0.25f, extra(0.5f, "D"))            // 0.25 .. 0.75
      .append(extra(0.25f, "E").setDelay(0.25f))  // 1.5 .. 2 (its delay counts)
      .prependInterval(0.5f);                     // everything 0.5 later
  seq.onComplete(at("sequence end"));
  EXPECT_FLOAT_EQ(seq.duration(), 2.5f);
  // Each event falls on a multiple of 0.125, which a float holds exactly, so the recorded times
  // can be compared with ==.
  run(0.125f, 3);
  const std::map<std::string, float> expected = {
      {"first", 0.5f},    {"A start", 0.5f},  {"A end", 1.5f},        {"B start", 0.5f},
      {"B end", 1.0f},    {"D start", 0.75f}, {"D end", 1.25f},       {"call", 2.0f},
      {"E start", 2.25f}, {"E end", 2.5f},    {"sequence end", 2.5f},
  };
  EXPECT_EQ(times, expected);
  EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTest, AppendedMovesChainFromWhereThePreviousEnded) {
  tween::sequence()
      .append(tweenX(1, 1).setEase(Ease::Linear))
      .append(tweenX(3, 1).setEase(Ease::Linear));
  // Each part reads its start value when its turn comes, not when it is appended. Had the second
  // read 0 here, it would be at 1.5 instead of 2 after 1.5 s.
  box->x = 0;
  step(0.5f);
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  step(1);
  EXPECT_FLOAT_EQ(box->x, 2);  // the second move started from 1
  step(0.5f);
  EXPECT_EQ(box->x, 3);
}

TEST_F(SequenceTest, OneLongFrameRunsEveryPartToItsEndInOrder) {
  auto seq = tween::sequence();
  seq.append(tweenX(1, 0.2f).onComplete(log("first")))
      .appendCallback(log("between"))
      .append(tweenX(5, 0.2f).onComplete(log("second")))
      .onComplete(log("sequence"));
  // One step far beyond the 0.4 s length: the parts still have to finish one after the other, so
  // that x ends at 5 and not at 1.
  step(10);
  EXPECT_EQ(box->x, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"first", "between", "second", "sequence"}));
}

TEST_F(SequenceTest, LoopsReplayCallbacksAndYoyoEndsWhereItBegan) {
  struct Case {
    LoopType type;
    float end;
  };
  for (const Case& c : {Case{LoopType::Restart, 2}, Case{LoopType::Yoyo, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    manager().clear();
    events.clear();
    box->x = 0;
    auto seq = tween::sequence();
    seq.append(tweenX(1, 0.5f).setEase(Ease::Linear))
        .appendCallback(log("mid"))
        .append(tweenX(2, 0.5f).setEase(Ease::Linear));
    seq.setLoops(2, c.type).onStepComplete(log("loop")).onComplete(log("done"));
    // A pass lasts 1 s. At 1.25 s Restart is halfway through the first move again, at 0.5; Yoyo
    // has come back to 0.75 s, halfway through the second move, at 1.5.
    step(0.25f, 5);  // 1.25: a quarter into the second pass
    EXPECT_FLOAT_EQ(box->x, c.type == LoopType::Restart ? 0.5f : 1.5f);
    step(0.25f, 3);
    EXPECT_EQ(box->x, c.end);
    std::vector<std::string> expected =
        c.type == LoopType::Restart
            ? std::vector<std::string>{"mid", "loop", "mid", "loop", "done"}
            : std::vector<std::string>{"mid", "loop", "loop", "done"};  // no callbacks backwards
    EXPECT_EQ(events, expected);
  }
}

TEST_F(SequenceTest, RestartRewindsEveryPartAndReplaysItsCallbacks) {
  auto seq = tween::sequence();
  seq.append(tweenX(1, 0.5f).setEase(Ease::Linear))
      .appendCallback(log("mid"))
      .append(tweenX(2, 0.5f).setEase(Ease::Linear));
  // Without auto-kill the finished sequence stays, so isComplete can be read at the end.
  seq.setAutoKill(false).onStart(log("start"));
  step(0.75f);
  EXPECT_FLOAT_EQ(box->x, 1.5f);
  // The restart happens during the second move, so both moves have to be undone at once for x to
  // read 0.
  seq.restart();
  EXPECT_EQ(box->x, 0);
  step(0.25f);
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  step(1);
  EXPECT_EQ(box->x, 2);
  EXPECT_TRUE(seq.isComplete());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "mid", "start", "mid"}));
}

TEST_F(SequenceTest, KillWithCompleteFinishesEveryPartOnce) {
  int calls = 0, completions = 0;
  auto seq = tween::sequence();
  seq.append(tweenX(1, 1))
      .appendCallback([&] { ++calls; })
      .append(tweenV({2, 2, 2}, 1))
      .onComplete([&] { ++completions; });
  step(0.5f);
  // At this point the first move is halfway, and the callback and the second move haven't begun.
  // Completing has to run all three; the second kill and the later steps must add nothing.
  seq.kill(true);
  seq.kill(true);
  step(1, 3);
  EXPECT_EQ(box->x, 1);
  EXPECT_EQ(box->v, (qv::Vec3{2, 2, 2}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(SequenceTest, ANestedTweenWhoseTargetDiesIsSkippedAndTheRestGoesOn) {
  auto doomed = std::make_shared<qv::testing::Box>();
  auto* d = doomed.get();
  auto seq = tween::sequence();
  seq.append(tween::to([d] { return d->x; }, [d](const float& x) { d->x = x; }, 1, 1, doomed)
                 .onUpdate(log("doomed update"))
                 .onComplete(log("doomed end")))
      .join(tweenX(1, 1).setEase(Ease::Linear))
      .appendCallback(log("after"));
  step(0.25f);
  // Drops the updates logged while the target was alive, so that anything but "after" in the list
  // comes from after its death.
  events.clear();
  doomed.reset();
  step(0.25f, 4);
  EXPECT_EQ(events, std::vector<std::string>{"after"});
  EXPECT_EQ(box->x, 1);
  EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTest, NestedTweensBelongToTheSequence) {
  auto inner = tweenX(1, 1).setEase(Ease::Linear);
  auto seq = tween::sequence();
  seq.append(inner);
  EXPECT_EQ(manager().activeCount(), 1);  // only the sequence is top-level
  inner.kill();                           // ignored: the sequence drives it
  inner.pause();
  step(0.5f);
  EXPECT_TRUE(inner.isActive());
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  seq.kill();
  step(0.5f);
  EXPECT_FALSE(inner.isActive());  // gone with its sequence
  EXPECT_FLOAT_EQ(box->x, 0.5f);
}

TEST_F(SequenceTest, RefusesTweensThatCannotBePlaced) {
  qv::LogCapture capture;
  auto started = tweenX(1, 1);
  auto waiting = tweenV({1, 1, 1}, 1).setDelay(1);
  step(0.1f);
  auto seq = tween::sequence();
  seq.append(started);                            // already running
  seq.append(waiting);                            // its clock runs already, in its delay
  // An endless tween has no end at which a next part could be placed.
  seq.append(tweenV({1, 1, 1}, 1).setLoops(-1));  // endless
  EXPECT_FLOAT_EQ(seq.duration(), 0);
  auto placed = tweenV({1, 1, 1}, 1);
  auto other = tween::sequence();
  seq.append(placed);
  other.append(placed);  // already in a sequence
  EXPECT_FLOAT_EQ(other.duration(), 0);
  step(0.1f);
  seq.append(tweenX(2, 1));  // the sequence has started
  EXPECT_FLOAT_EQ(seq.duration(), 1);
  // One warning for each refusal: the running, the waiting, the endless, the already placed and
  // the late tween.
  EXPECT_GE(capture.count(qv::LogLevel::Warning), 5);
  EXPECT_TRUE(waiting.isActive());  // a refused tween keeps running on its own
}

TEST_F(SequenceTest, SequencesNest) {
  auto inner = tween::sequence();
  inner.append(tweenX(1, 0.5f).setEase(Ease::Linear)).appendCallback(log("inner"));
  auto outer = tween::sequence();
  outer.setEase("Linear").appendInterval(0.5f).append(inner).appendCallback(log("outer"));
  // The inner sequence occupies 0.5 to 1 of the outer one, so at 0.75 its move is halfway. Both
  // callbacks fall due at 1, the inner one first.
  step(0.75f);
  EXPECT_FLOAT_EQ(box->x, 0.5f);
  step(0.25f);
  EXPECT_EQ(box->x, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
