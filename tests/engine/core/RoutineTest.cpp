/*
 * Steps an engine frame by frame and checks on which frame each kind of wait ends, where in the
 * frame routines resume, and what ends a routine early. Starting a routine runs its body at once
 * up to the first wait that suspends; from then on runFrame() resumes it. The routines report
 * through pointers to counters and lists owned by the test or the fixture. Live counts of a guard
 * object show whether the locals of a stopped routine were really destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

struct Host : qv::Component {};

class Routines : public ::testing::Test {
 protected:
  Host* makeHost(const char* name = "Host") {
    return qv::GameObject::create(name)->addComponent<Host>();
  }
  // Routine frames may outlive a test body; what they point at lives as long as the engine.
  int live = 0;
  int resumed = 0;
  // Declared last so that it is destroyed first: freeing a suspended routine runs destructors that
  // still write to the counter above.
  qv::Engine engine;
};

// The output stays 0 until the wait ends. As a wait always yields to a later frame, the value
// written is at least 1, and callers can read 0 as "not yet".
qv::Routine waitThenMark(double seconds, uint64_t* frameOut) {
  co_await qv::WaitForSeconds(seconds);
  *frameOut = qv::Engine::current()->clock().frameCount();
}

TEST_F(Routines, WaitForSecondsResumesOnTheFirstFrameWhoseGameTimeReachesTheTarget) {
  struct Case {
    double frameTime;
    double wait;
    int framesBeforeStart;
    uint64_t expectedFrame;
  };
  // For example, frames of 0.1 s with a wait of 0.25 s give times 0.1, 0.2 and 0.3; the third is
  // the first to reach the target.
  const Case cases[] = {
      // Started before frame 1 at time 0: the first frame with time >= wait.
      {0.1, 0.5, 0, 5},
      {0.1, 0.25, 0, 3},
      {1.0 / 60, 1.0, 0, 60},
      {0.05, 0.1, 0, 2},  // float-looking values land exactly, not a frame late
      // Started after 2 frames (time 0.2): 0.2 + 0.3 = 0.5 -> frame 5.
      {0.1, 0.3, 2, 5},
      // Zero wait still yields to a later frame.
      {0.1, 0.0, 0, 1},
      {0.1, 0.0, 3, 4},
  };
  for (const Case& c : cases) {
    // A new engine per case puts time and frame count back to 0. It also becomes current, so
    // makeHost() creates the host in it and not in the fixture's engine.
    qv::Engine e;
    Host* h = makeHost();
    e.runFrames(c.framesBeforeStart, c.frameTime);
    uint64_t frame = 0;
    h->startRoutine(waitThenMark(c.wait, &frame));
    // The limit turns a wait that never ends into a failed check instead of a hang; the longest
    // case needs 60 frames.
    for (int i = 0; i < 200 && frame == 0; ++i)
      e.runFrame(c.frameTime);
    EXPECT_EQ(frame, c.expectedFrame) << "dt " << c.frameTime << " wait " << c.wait;
  }
}

TEST_F(Routines, FloatSecondsDoNotSlipAFrame) {
  Host* h = makeHost();
  uint64_t frame = 0;
  // Two frames of 0.05 s add up to 0.1, just under the float's value, so a strict comparison would
  // resume on frame 3.
  h->startRoutine(waitThenMark(0.1f, &frame));  // 0.1f is a little above 0.1
  engine.runFrames(2, 0.05);
  EXPECT_EQ(frame, 2u);
}

TEST_F(Routines, GameTimeWaitsFollowTimeScaleAndRealtimeWaitsDoNot) {
  Host* h = makeHost();
  std::vector<std::string> events;
  // The list comes in as a parameter because parameters are copied into the coroutine frame, while
  // captures would stay in the lambda object.
  auto game = [](std::vector<std::string>* ev) -> qv::Routine {
    co_await qv::WaitForSeconds(0.2);
    ev->push_back("game");
  };
  auto real = [](std::vector<std::string>* ev) -> qv::Routine {
    co_await qv::WaitForSecondsRealtime(0.2);
    ev->push_back("real");
  };
  h->startRoutine(game(&events));
  h->startRoutine(real(&events));
  // With scale 0, game time stays at 0 while real time reaches 0.2 s in two frames.
  engine.clock().setTimeScale(0);
  engine.runFrames(2, 0.1);
  EXPECT_EQ(events, std::vector<std::string>{"real"});
  engine.clock().setTimeScale(0.5f);
  // Three frames at half speed bring game time to 0.15, still short of 0.2.
  engine.runFrames(3, 0.1);
  EXPECT_EQ(events, std::vector<std::string>{"real"});
  engine.runFrame(0.1);  // game time 0.2
  EXPECT_EQ(events, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, StartRunsToTheFirstWaitAndNextFrameResumesOncePerFrame) {
  Host* h = makeHost();
  std::vector<uint64_t> frames;
  auto r = [](std::vector<uint64_t>* out) -> qv::Routine {
    for (int i = 0; i < 3; ++i) {
      out->push_back(qv::Engine::current()->clock().frameCount());
      co_await qv::NextFrame{};
    }
  };
  qv::RoutineHandle handle = h->startRoutine(r(&frames));
  EXPECT_EQ(frames, std::vector<uint64_t>{0});
  // The resumes on frames 1 and 2 record a number; the one on frame 3 leaves the loop and ends the
  // routine. The two spare frames show that nothing follows.
  engine.runFrames(5, 0.01);
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_FALSE(h->isRoutineRunning(handle));
}

TEST_F(Routines, ResumesAfterUpdateAndBeforeLateUpdate) {
  struct Order : qv::Component {
    std::vector<std::string> seen;
    void update() override { seen.push_back("update"); }
    void lateUpdate() override { seen.push_back("lateUpdate"); }
  };
  auto* o = qv::GameObject::create("O")->addComponent<Order>();
  auto r = [](Order* self) -> qv::Routine {
    co_await qv::NextFrame{};
    self->seen.push_back("routine");
  };
  o->startRoutine(r(o));
  engine.runFrame(0.01);
  EXPECT_EQ(o->seen, (std::vector<std::string>{"update", "routine", "lateUpdate"}));
}

TEST_F(Routines, WaitUntilAndWaitWhileCheckOncePerFrame) {
  Host* h = makeHost();
  bool flag = false;
  int calls = 0;
  uint64_t doneUntil = 0, doneWhile = 0;
  auto until = [](bool* f, int* n, uint64_t* out) -> qv::Routine {
    co_await qv::WaitUntil([f, n] {
      ++*n;
      return *f;
    });
    *out = qv::Engine::current()->clock().frameCount();
  };
  // The same condition negated, so both routines must finish on the same frame.
  auto whileR = [](bool* f, uint64_t* out) -> qv::Routine {
    co_await qv::WaitWhile([f] { return !*f; });
    *out = qv::Engine::current()->clock().frameCount();
  };
  h->startRoutine(until(&flag, &calls, &doneUntil));
  h->startRoutine(whileR(&flag, &doneWhile));
  engine.runFrames(3, 0.01);
  EXPECT_EQ(calls, 4);  // once at the await, then once per frame
  flag = true;
  engine.runFrame(0.01);
  EXPECT_EQ(doneUntil, 4u);
  EXPECT_EQ(doneWhile, 4u);

  // Already satisfied: no suspension at all.
  uint64_t immediate = 99;
  // The condition is true when first asked, so the body runs to its end inside startRoutine() and
  // records frame 4 without another frame.
  h->startRoutine(until(&flag, &calls, &immediate));
  EXPECT_EQ(immediate, 4u);
}

TEST_F(Routines, NestedRoutinesRunUnderTheParentAndContinueItWhenDone) {
  Host* h = makeHost();
  std::vector<std::string> log;
  struct Steps {
    static qv::Routine child(std::vector<std::string>* l) {
      l->push_back("child begins");
      co_await qv::WaitForSeconds(0.2);
      l->push_back("child ends");
    }
    static qv::Routine parent(std::vector<std::string>* l) {
      l->push_back("parent begins");
      // Awaiting a routine starts it at once, so its first entry is logged before startRoutine()
      // returns. The one handle stands for parent and child together.
      co_await child(l);
      l->push_back("parent continues");
      co_await child(l);
      l->push_back("parent ends");
    }
  };
  qv::RoutineHandle handle = h->startRoutine(Steps::parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  // At 0.2 s the child ends, the parent goes on and the second child begins, all in one frame. The
  // new wait counts from there and ends at 0.4 s.
  engine.runFrames(2, 0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                           "parent continues", "child begins"}));
  EXPECT_TRUE(h->isRoutineRunning(handle));
  engine.runFrames(2, 0.1);
  EXPECT_EQ(log.back(), "parent ends");
  EXPECT_FALSE(h->isRoutineRunning(handle));
}

// Counts live instances so a test can see that a stopped routine's locals were destroyed.
struct Tracked {
  explicit Tracked(int* live) : live_(live) { ++*live_; }
  ~Tracked() { --*live_; }
  // A copy would lower the count when destroyed without ever having raised it.
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  int* live_;
};

qv::Routine holdForever(int* live, int* resumed) {
  Tracked t(live);
  for (;;) {
    co_await qv::WaitForSeconds(0.05);
    ++*resumed;
  }
}

// Puts two guards behind one handle, so stopping it must free the inner routine's frame as well as
// the outer one.
qv::Routine nestedHold(int* live, int* resumed) {
  Tracked t(live);
  co_await holdForever(live, resumed);
}

TEST_F(Routines, StoppingByHandleEndsTheRoutineAndFreesItsLocals) {
  Host* h = makeHost();
  qv::RoutineHandle a = h->startRoutine(nestedHold(&live, &resumed));
  qv::RoutineHandle b = h->startRoutine(holdForever(&live, &resumed));
  // Two guards from the nested routine and one from the plain one.
  EXPECT_EQ(live, 3);
  engine.runFrame(0.05);
  EXPECT_EQ(resumed, 2);
  h->stopRoutine(a);
  EXPECT_FALSE(h->isRoutineRunning(a));
  EXPECT_TRUE(h->isRoutineRunning(b));
  engine.runFrame(0.05);
  // Only the second routine still runs, so this frame adds one to the earlier two.
  EXPECT_EQ(resumed, 3);
  // Read after a frame has passed, so the test does not demand that stopRoutine() frees the locals
  // on the spot.
  EXPECT_EQ(live, 1);
  h->stopAllRoutines();
  engine.runFrame(0.05);
  EXPECT_EQ(resumed, 3);
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, RoutineStopsWhenItsObjectOrAnAncestorIsDeactivated) {
  for (bool deactivateParent : {false, true}) {
    // These hide the fixture's counters and start from 0 on each pass. Standing before the engine,
    // they also outlive it.
    int live = 0, resumed = 0;
    qv::Engine e;
    qv::GameObject* parent = qv::GameObject::create("P");
    qv::GameObject* go = qv::GameObject::create("G", &parent->transform());
    Host* h = go->addComponent<Host>();
    qv::RoutineHandle handle = h->startRoutine(holdForever(&live, &resumed));
    e.runFrame(0.05);
    EXPECT_EQ(resumed, 1);
    (deactivateParent ? parent : go)->setActive(false);
    (deactivateParent ? parent : go)->setActive(true);  // coming back does not revive it
    e.runFrames(3, 0.05);
    EXPECT_EQ(resumed, 1) << "parent " << deactivateParent;
    EXPECT_FALSE(h->isRoutineRunning(handle));
    EXPECT_EQ(live, 0);
  }
}

TEST_F(Routines, DisablingTheComponentAloneDoesNotStopIt) {
  Host* h = makeHost();
  h->startRoutine(holdForever(&live, &resumed));
  h->setEnabled(false);
  engine.runFrames(2, 0.05);
  EXPECT_EQ(resumed, 2);
}

TEST_F(Routines, RoutineStopsWhenItsOwnerIsDestroyed) {
  Host* h = makeHost();
  h->startRoutine(holdForever(&live, &resumed));
  // Destruction waits for the end of the frame, so the routine gets one more resume before it is
  // freed.
  qv::destroy(h->gameObject());
  engine.runFrame(0.05);  // still alive during this frame
  EXPECT_EQ(resumed, 1);
  engine.runFrames(2, 0.05);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(live, 0);
}

TEST_F(Routines, InactiveObjectRefusesToStartARoutine) {
  Host* h = makeHost();
  h->gameObject()->setActive(false);
  qv::LogCapture log;
  qv::RoutineHandle handle = h->startRoutine(holdForever(&live, &resumed));
  EXPECT_FALSE(handle);
  // The coroutine object exists before startRoutine() can refuse it; 0 shows that none of its
  // locals is left alive.
  EXPECT_EQ(live, 0);
  EXPECT_EQ(log.count(qv::LogLevel::Warning), 1);
}

TEST_F(Routines, RoutinesMayStartRoutinesAndStopThemselves) {
  Host* h = makeHost();
  std::vector<std::string> log;
  struct Steps {
    static qv::Routine second(std::vector<std::string>* l) {
      l->push_back("second");
      co_await qv::NextFrame{};
      l->push_back("second again");
    }
    static qv::Routine first(Host* self, std::vector<std::string>* l) {
      co_await qv::NextFrame{};
      // The new routine runs to its first wait inside this call, so "second" is logged before
      // "first". The stop below catches it too, and "second again" never appears.
      self->startRoutine(second(l));
      l->push_back("first");
      self->stopAllRoutines();  // includes itself: it ends at its next wait
      co_await qv::NextFrame{};
      l->push_back("never");
    }
  };
  h->startRoutine(Steps::first(h, &log));
  engine.runFrames(3, 0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST_F(Routines, ExceptionInARoutineIsLoggedAndStopsOnlyThatRoutine) {
  Host* h = makeHost();
  qv::LogCapture log;
  // Throws after a wait, so the exception escapes while runFrame() is resuming routines, with
  // another one still to be served.
  auto bad = []() -> qv::Routine {
    co_await qv::NextFrame{};
    throw std::runtime_error("boom");
  };
  h->startRoutine(bad());
  h->startRoutine(holdForever(&live, &resumed));
  engine.runFrames(2, 0.05);
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(engine.routines().count(), 1);
}

TEST_F(Routines, EngineShutdownFreesWaitingRoutines) {
  int liveHere = 0, resumedHere = 0;
  {
    qv::Engine e;
    Host* h = qv::GameObject::create("H")->addComponent<Host>();
    for (int i = 0; i < 5; ++i)
      h->startRoutine(nestedHold(&liveHere, &resumedHere));
    // Five routines with two guards each, all suspended when the scope closes and the engine is
    // destroyed.
    EXPECT_EQ(liveHere, 10);
  }
  EXPECT_EQ(liveHere, 0);
}

}  // namespace
