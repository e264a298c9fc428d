/*
 * Checks how position, rotation, scale and active state pass between a game object and its
 * parents. Each test builds a small tree in the fixture's engine and reads the results back
 * through the same public calls that game code uses. The transform tests hang their objects under
 * one shared parent recipe, chosen so that the expected numbers can be worked out by hand. The
 * later tests turn to sibling order, lookup by path, refused cycles and the callbacks that a
 * change of parent sets off.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

// The tolerance is needed because a 90 degree turn through float sine and cosine leaves tiny
// remainders instead of exact zeros. Angles are compared as plain numbers too, so 360 would not
// match 0.
void expectNear(qv::Vec3 a, qv::Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class Transforms : public ::testing::Test {
 protected:
  // A parent moved, rotated 90 degrees and scaled 2x, so every part of the chain matters.
  qv::GameObject* makeParent(const char* name = "Parent") {
    qv::GameObject* p = qv::GameObject::create(name);
    p->transform().setLocalPosition({10, 5, 1});
    p->transform().setLocalEulerAngles({0, 0, 90});
    p->transform().setLocalScale({2, 2, 1});
    return p;
  }
  // GoogleTest builds a new fixture for every test, so objects from one test are not seen by the
  // next.
  qv::Engine engine;
};

TEST_F(Transforms, WorldValuesComposeAlongTheChain) {
  qv::GameObject* parent = makeParent();
  qv::GameObject* child = qv::GameObject::create("Child", &parent->transform());
  child->transform().setLocalPosition({1, 0, 0.5f});
  child->transform().setLocalEulerAngles({10, 0, 45});
  child->transform().setLocalScale({3, 1, 1});
  // (1, 0) scaled by 2 -> (2, 0), rotated 90 -> (0, 2), moved -> (10, 7).
  expectNear(child->transform().position(), {10, 7, 1.5f}, "position");
  // The turns about z add up, 90 + 45 = 135, while the tilt of 10 about x comes through unchanged.
  expectNear(child->transform().eulerAngles(), {10, 0, 135}, "rotation");
  // Scales multiply axis by axis: 2 * 3 = 6, 2 * 1 = 2, 1 * 1 = 1.
  expectNear(child->transform().lossyScale(), {6, 2, 1}, "scale");
}

TEST_F(Transforms, SetParentKeepsTheWorldPositionByDefaultOrTheLocalOneWhenAsked) {
  for (bool stays : {true, false}) {
    qv::Engine e;
    qv::GameObject* parent = makeParent();
    qv::GameObject* obj = qv::GameObject::create("Obj");
    obj->transform().setLocalPosition({3, 4, 0});
    obj->transform().setLocalEulerAngles({0, 0, 30});
    obj->transform().setLocalScale({4, 4, 1});
    obj->transform().setParent(&parent->transform(), stays);
    if (stays) {
      // To stay put, the local position must become (-0.5, 3.5, -1): take the parent's (10, 5, 1)
      // off, turn back by 90 degrees, then halve x and y.
      expectNear(obj->transform().position(), {3, 4, 0}, "world position kept");
      expectNear(obj->transform().eulerAngles(), {0, 0, 30}, "world rotation kept");
      expectNear(obj->transform().lossyScale(), {4, 4, 1}, "world scale kept");
      // Taken back out, the world value stays too.
      obj->transform().setParent(nullptr);
      expectNear(obj->transform().localPosition(), {3, 4, 0}, "back at the root");
    } else {
      expectNear(obj->transform().localPosition(), {3, 4, 0}, "local position kept");
      // (3, 4) doubled is (6, 8), turned by 90 is (-8, 6), moved is (2, 11); z is 0 + 1.
      expectNear(obj->transform().position(), {2, 11, 1}, "moved with the parent");
    }
  }
}

TEST_F(Transforms, PointConversionsRoundTrip) {
  qv::GameObject* parent = makeParent();
  qv::GameObject* child = qv::GameObject::create("Child", &parent->transform());
  child->transform().setLocalPosition({-1, 2, 0});
  child->transform().setLocalEulerAngles({0, 0, -20});
  const qv::Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {-3.5f, 7, 2}};
  for (qv::Vec3 p : points) {
    qv::Vec3 w = child->transform().localToWorld(p);
    expectNear(child->transform().worldToLocal(w), p, "round trip");
  }
  // A world position has to be solved back through the parent: here the local one becomes (-2.5,
  // 5, -1).
  child->transform().setPosition({0, 0, 0});
  expectNear(child->transform().position(), {0, 0, 0}, "setPosition in world space");
}

TEST_F(Transforms, ChildrenAreOrderedAndFoundByPath) {
  qv::GameObject* root = qv::GameObject::create("Root");
  qv::GameObject* a = qv::GameObject::create("A", &root->transform());
  qv::GameObject* b = qv::GameObject::create("B", &root->transform());
  qv::GameObject* c = qv::GameObject::create("C", &root->transform());
  qv::GameObject* deep = qv::GameObject::create("Deep", &b->transform());
  deep->setActive(false);

  EXPECT_EQ(root->findChild("B/Deep"), deep) << "paths find inactive children";
  EXPECT_EQ(root->findChild("C"), c);
  EXPECT_EQ(root->findChild("B/Nope"), nullptr);
  EXPECT_EQ(root->findChild("Deep"), nullptr) << "a bare name is a direct child";

  c->transform().setAsFirstSibling();
  EXPECT_EQ(root->child(0), c);
  EXPECT_EQ(root->child(1), a);
  // The order was C, A, B; with A sent to the end it is C, B, A.
  a->transform().setSiblingIndex(5);  // clamped to the end
  EXPECT_EQ(a->transform().siblingIndex(), 2);
  EXPECT_EQ(qv::GameObject::find("Root/B/Deep"), nullptr) << "find skips inactive";
  EXPECT_EQ(qv::GameObject::find("Root/B"), b);
}

TEST_F(Transforms, AnObjectCannotBecomeItsOwnAncestor) {
  qv::GameObject* a = qv::GameObject::create("A");
  qv::GameObject* b = qv::GameObject::create("B", &a->transform());
  // Opened just before the two refused calls, so the count at the end is one error for each.
  qv::LogCapture log;
  a->transform().setParent(&b->transform());
  a->transform().setParent(&a->transform());
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(log.count(qv::LogLevel::Error), 2);
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivatesInTheHierarchy) {
  struct Count : qv::Component {
    int updates = 0, disables = 0;
    void update() override { ++updates; }
    void onDisable() override { ++disables; }
  };
  qv::GameObject* hidden = qv::GameObject::create("Hidden");
  hidden->setActive(false);
  qv::GameObject* obj = qv::GameObject::create("Obj");
  auto* count = obj->addComponent<Count>();
  engine.runFrame(0.01);
  obj->transform().setParent(&hidden->transform());
  EXPECT_FALSE(obj->activeInHierarchy());
  // The callback has already come when setParent returns, before another frame runs.
  EXPECT_EQ(count->disables, 1);
  engine.runFrame(0.01);
  // Still the one update from the first frame, when the object was active.
  EXPECT_EQ(count->updates, 1);
}

}  // namespace
