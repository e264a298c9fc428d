/*
 * Drives the monster row's scroller with pointer calls and fixed frames, and checks how far its
 * content moves. InitScoller sets the range, drags move the content between 0 and minus that
 * range, and after release the remaining inertia carries it on.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/screens/ScrollerListMonster.h"

namespace {

class ScrollerListMonsterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.makeCurrent();
    auto* go = qv::GameObject::create("Scroller");
    scroller = go->addComponent<ScrollerListMonster>();
    scroller->TransformContent = &qv::GameObject::create("Content", &go->transform())->transform();
  }
  float contentX() const { return scroller->TransformContent->localPosition().x; }

  qv::Engine engine;
  ScrollerListMonster* scroller = nullptr;
};

// Five monsters need no scrolling; each one more adds 300, so 9 give 4 * 300 = 1200.
TEST_F(ScrollerListMonsterTest, RangeFromTheCount) {
  const int counts[] = {0, 5, 6, 9};
  const float ranges[] = {0, 0, 300, 1200};
  for (int i = 0; i < 4; ++i) {
    scroller->InitScoller(counts[i]);
    EXPECT_FLOAT_EQ(scroller->maxSize, ranges[i]) << counts[i];
  }
}

TEST_F(ScrollerListMonsterTest, DragIsClampedPerStepAndToTheRange) {
  scroller->InitScoller(9);  // range 1200
  scroller->PointerDown(500, 0);
  scroller->Drag(490);  // 10 px x 5 = 50 to the left
  EXPECT_FLOAT_EQ(contentX(), -50);
  scroller->Drag(300);  // a big jump still moves 80 at most
  EXPECT_FLOAT_EQ(contentX(), -130);
  scroller->Drag(400);  // back right, never past 0
  EXPECT_FLOAT_EQ(contentX(), -50);
  scroller->Drag(500);
  // The step of 80 would reach 30, so the row stops at 0; the inertia still holds the full step.
  EXPECT_FLOAT_EQ(contentX(), 0);
  EXPECT_FLOAT_EQ(scroller->avgInertia, 80);
}

TEST_F(ScrollerListMonsterTest, InertiaAfterReleaseSlowsDownAndStopsAtTheEnd) {
  scroller->InitScoller(6);  // range 300
  scroller->PointerDown(500, 0);
  scroller->Drag(484);  // -80
  // While the finger is down the row does not coast.
  engine.runFrame(0.1);
  EXPECT_FLOAT_EQ(contentX(), -80);
  scroller->PointerUp();
  engine.runFrame(0.1);  // -80 more, inertia to -73.5
  EXPECT_FLOAT_EQ(contentX(), -160);
  EXPECT_NEAR(scroller->avgInertia, -73.5f, 1e-3);
  for (int i = 0; i < 40; ++i)
    engine.runFrame(0.1);
  // From -160 only 140 are left; the row stops exactly at the range and loses its inertia there.
  EXPECT_FLOAT_EQ(contentX(), -300);
  EXPECT_FLOAT_EQ(scroller->avgInertia, 0);
  // A new touch stops the coasting.
  scroller->PointerUp();
  scroller->PointerDown(0, 0);
  EXPECT_FLOAT_EQ(scroller->avgInertia, 0);
}

}  // namespace
