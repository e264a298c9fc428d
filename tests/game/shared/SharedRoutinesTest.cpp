/*
 * Checks the shared delay routines and the clearing of a transform's children against a live
 * engine. Each test makes its own Engine first, then the objects, and drives time by hand with
 * runFrames or runFrame, so results follow from frame counts and not from real time. A routine
 * belongs to the component that starts it and ends when that component's object is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjRef.h"
#include "game/shared/GameUtilities.h"

namespace {

struct Host : qv::Component {};

TEST(SharedRoutinesTest, DelayFunctionWaitsGameSeconds) {
  qv::Engine engine;
  Host* host = qv::GameObject::create("Host")->addComponent<Host>();
  int calls = 0;
  double calledAt = -1;
  host->startRoutine(GameUtilities::DelayFunction(0.5f, [&] {
    ++calls;
    calledAt = engine.clock().time();
  }));
  // Four frames reach 0.4 s, short of the 0.5 s wait. The next two cross it, and calledAt shows
  // the call came on the 0.5 s frame.
  engine.runFrames(4, 0.1);
  EXPECT_EQ(calls, 0);
  engine.runFrames(2, 0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt, 0.5, 1e-6);
  engine.runFrames(10, 0.1);
  EXPECT_EQ(calls, 1);
}

TEST(SharedRoutinesTest, DelayFunctionWithParamPassesItAndLogs) {
  qv::Engine engine;
  Host* host = qv::GameObject::create("Host")->addComponent<Host>();
  qv::LogCapture log;
  std::vector<bool> received;
  host->startRoutine(GameUtilities::DelayFunction(
      1.5f, [&](bool value) { received.push_back(value); }, true));
  // Logged before any frame has run; the callback line has to wait for the delay.
  EXPECT_TRUE(log.contains("DelayFunction 1.5"));
  EXPECT_FALSE(log.contains("callback"));
  engine.runFrames(20, 0.1);
  EXPECT_EQ(received, std::vector<bool>{true});
  EXPECT_TRUE(log.contains("callback true"));
}

TEST(SharedRoutinesTest, DelayFunctionStopsWithItsOwner) {
  qv::Engine engine;
  qv::GameObject* object = qv::GameObject::create("Host");
  Host* host = object->addComponent<Host>();
  int calls = 0;
  host->startRoutine(GameUtilities::DelayFunction(0.2f, [&] { ++calls; }));
  qv::destroy(object);
  engine.runFrames(5, 0.1);
  EXPECT_EQ(calls, 0);
}

TEST(SharedRoutinesTest, ClearTransformDestroysEveryChildOnly) {
  qv::Engine engine;
  qv::GameObject* parent = qv::GameObject::create("Parent");
  std::vector<qv::ObjRef<qv::GameObject>> children;
  for (int i = 0; i < 4; ++i)
    children.emplace_back(qv::GameObject::create("Child", &parent->transform()));
  qv::GameObject::create("Grandchild", &children[0]->transform());
  GameUtilities::ClearTransform(parent->transform());
  // The checks come after a full frame, so a destroy that is only carried out during the frame has
  // taken effect.
  engine.runFrame(0.1);
  for (const auto& child : children)
    EXPECT_FALSE(child);
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_FALSE(parent->isDestroying());
}

}  // namespace
