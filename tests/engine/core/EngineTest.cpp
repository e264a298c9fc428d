/*
 * Drives whole frames by hand and checks what the engine promises about them: the order of
 * component phases, routines and hooks, the effect of changing hooks while they run, and which
 * clock the static Time functions read. Most tests pass fixed frame lengths, so their results are
 * exact and repeatable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

struct Journal {
  std::vector<std::string> lines;
};

// The journal must be assigned before the first frame. awake and onEnable are left out because
// they would run inside addComponent, before that assignment.
struct Phases : qv::Component {
  Journal* j = nullptr;
  void start() override { j->lines.push_back("start"); }
  void fixedUpdate() override { j->lines.push_back("fixedUpdate"); }
  void update() override { j->lines.push_back("update"); }
  void lateUpdate() override { j->lines.push_back("lateUpdate"); }
  void onDestroy() override { j->lines.push_back("onDestroy"); }
};

qv::Routine routineStep(Journal* j) {
  // Waiting first puts the entry at the point where routines resume, not at the startRoutine call.
  co_await qv::NextFrame{};
  j->lines.push_back("routine");
}

TEST(EngineFrame, PhasesAndHooksRunInTheDocumentedOrder) {
  Journal j;
  qv::Engine engine;
  auto hook = [&](const char* name) { return [&j, name] { j.lines.push_back(name); }; };
  // Hooks are added out of frame order, so the expected order can only come from their phases.
  engine.addFrameHook(qv::FramePhase::Render, hook("render"));
  engine.addFrameHook(qv::FramePhase::Input, hook("input"));
  engine.addFrameHook(qv::FramePhase::AfterUpdate, hook("afterUpdate"));
  engine.addFrameHook(qv::FramePhase::EndOfFrame, hook("endOfFrame"));
  auto* p = qv::GameObject::create("P")->addComponent<Phases>();
  p->j = &j;
  p->startRoutine(routineStep(&j));
  // Destruction is requested before the frame, yet the component still gets every phase and goes
  // just before the end-of-frame hooks.
  qv::destroy(p->gameObject());
  engine.runFrame(0.02);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"input", "start", "fixedUpdate", "update", "routine",
                                               "afterUpdate", "lateUpdate", "render", "onDestroy",
                                               "endOfFrame"}));
}

TEST(EngineFrame, RemovedHooksStopRunningEvenWhenRemovedByAnotherHook) {
  qv::Engine engine;
  int a = 0, b = 0;
  // Captured by reference, because the first hook is added before the second one's id exists.
  int idB = 0;
  engine.addFrameHook(qv::FramePhase::AfterUpdate, [&] {
    ++a;
    engine.removeFrameHook(idB);
  });
  idB = engine.addFrameHook(qv::FramePhase::AfterUpdate, [&] { ++b; });
  int idC = engine.addFrameHook(qv::FramePhase::Render, [&] {
    // Added while hooks run: takes part from the next frame.
    engine.addFrameHook(qv::FramePhase::Render, [&] { ++b; });
  });
  engine.runFrame(0.01);
  // Without this, the hook would add yet another one in the second frame.
  engine.removeFrameHook(idC);
  engine.runFrame(0.01);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);  // only the hook added by C, in the second frame
}

TEST(EngineFrame, TimeReadsTheCurrentEnginesClock) {
  qv::Engine engine;
  engine.clock().setTimeScale(0.5f);
  engine.runFrames(4, 0.1);
  EXPECT_FLOAT_EQ(qv::Time::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(qv::Time::unscaledDeltaTime(), 0.1f);
  // Four frames of 0.1 at half speed make 0.2 of game time and 0.4 unscaled.
  EXPECT_NEAR(qv::Time::time(), 0.2, 1e-9);
  EXPECT_NEAR(qv::Time::unscaledTime(), 0.4, 1e-9);
  EXPECT_NEAR(qv::Time::realtimeSinceStartup(), 0.4, 1e-9);
  EXPECT_EQ(qv::Time::frameCount(), 4u);

  // A newly made engine becomes the current one; makeCurrent switches back, and the first engine's
  // count of 4 is still there.
  qv::Engine other;
  other.runFrame(1.0 / 60);
  EXPECT_EQ(qv::Time::frameCount(), 1u);
  engine.makeCurrent();
  EXPECT_EQ(qv::Time::frameCount(), 4u);
}

TEST(EngineFrame, RealClockMeasuresElapsedTime) {
  qv::Engine engine(qv::Clock::Kind::Real);
  engine.runFrame();
  engine.runFrame();
  EXPECT_EQ(engine.clock().frameCount(), 2u);
  // Only bounds are checked, since real time between two calls varies.
  EXPECT_GE(engine.clock().realtimeSinceStartup(), engine.clock().unscaledTime());
  EXPECT_GE(engine.clock().deltaTime(), 0.f);
}

}  // namespace
