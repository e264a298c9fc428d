/*
 * Pins down when components receive their hooks, by having a probe write each call into a journal
 * that the tests read and empty between steps. It covers creation, activation, enabling, fixed
 * steps, delayed and nested destruction, and engine shutdown. Creation and activation report at
 * once, whereas start waits for a frame and destruction for the end of one, so where a test
 * empties the journal matters as much as what it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

// Writes every hook it receives, tagged with its label, into a shared journal.
struct Probe : qv::Component {
  // The journal comes through the constructor because awake and onEnable already run inside
  // addComponent, before a test could assign a member.
  Probe(std::vector<std::string>* journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }
  void note(const char* hook) { journal_->push_back(label_ + ":" + hook); }
  std::vector<std::string>* journal_;
  std::string label_;
};

class Lifecycle : public ::testing::Test {
 protected:
  std::vector<std::string> take() {
    std::vector<std::string> out;
    // Swapping empties the journal, so each expectation covers only the calls since the previous
    // take().
    out.swap(journal);
    return out;
  }
  std::vector<std::string> journal;  // outlives the engine: its shutdown still reports
  qv::Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInTheDocumentedOrderFromCreationToDestruction) {
  qv::GameObject* go = qv::GameObject::create("A");
  go->addComponent<Probe>(&journal, "a");
  EXPECT_EQ(take(), (Lines{"a:awake", "a:onEnable"}));

  engine.runFrame(0.02);  // exactly one fixed step
  EXPECT_EQ(take(), (Lines{"a:start", "a:fixedUpdate", "a:update", "a:lateUpdate"}));

  engine.runFrame(0.01);  // half a step: no fixedUpdate
  EXPECT_EQ(take(), (Lines{"a:update", "a:lateUpdate"}));

  qv::destroy(go);
  EXPECT_TRUE(take().empty()) << "destruction waits for the end of the frame";
  engine.runFrame(0.01);  // completes the second step
  EXPECT_EQ(take(),
            (Lines{"a:fixedUpdate", "a:update", "a:lateUpdate", "a:onDisable", "a:onDestroy"}));
  engine.runFrame(0.02);
  EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, FixedStepsPerFrameFollowTheAccumulatedTime) {
  struct Case {
    double frameTime;
    std::vector<int> stepsPerFrame;
  };
  // Time left over carries into the next frame: at 0.05, the first frame runs 2 steps and keeps
  // 0.01, and the second has 0.06 and runs 3. At 1/60 the sixth frame brings the total to 0.1, and
  // rounding in the sum must not lose its fifth step.
  const Case cases[] = {
      {0.02, {1, 1, 1, 1}},
      {0.01, {0, 1, 0, 1}},
      {1.0 / 60, {0, 1, 1, 1, 1, 1, 0}},  // whole steps in 0.0167, 0.033, ... 0.1167
      {0.05, {2, 3, 2, 3}},
      {0.1, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    // A new engine for each case starts with no accumulated time, and being current it receives
    // the object created below.
    qv::Engine e;
    struct Counter : qv::Component {
      int n = 0;
      void fixedUpdate() override { ++n; }
    };
    auto* counter = qv::GameObject::create("C")->addComponent<Counter>();
    for (size_t f = 0; f < c.stepsPerFrame.size(); ++f) {
      counter->n = 0;
      e.runFrame(c.frameTime);
      EXPECT_EQ(counter->n, c.stepsPerFrame[f]) << "dt " << c.frameTime << " frame " << f;
    }
  }
}

TEST_F(Lifecycle, FixedStepsAreCappedAfterALongFrame) {
  struct Counter : qv::Component {
    int n = 0;
    float seenDelta = 0;
    void fixedUpdate() override {
      ++n;
      seenDelta = qv::Time::deltaTime();
    }
  };
  auto* counter = qv::GameObject::create("C")->addComponent<Counter>();
  // Otherwise the limit on frame length could shorten the 5 seconds before the limit on steps is
  // put to the test.
  engine.clock().setMaximumDeltaTime(0);  // no cap on the frame itself
  engine.runFrame(5.0);
  // Five seconds hold 250 steps of 0.02, but no more than the clock's maximum may run.
  EXPECT_EQ(counter->n, engine.clock().maxFixedStepsPerFrame());
  // Inside fixedUpdate, deltaTime reads the fixed step and not the length of the frame.
  EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f);
  counter->n = 0;
  engine.runFrame(0.02);
  EXPECT_EQ(counter->n, 1) << "the excess was dropped, not carried over";
}

TEST_F(Lifecycle, ObjectCreatedInactiveAwakesOnFirstActivation) {
  qv::GameObject* go = qv::GameObject::create("A");
  // Deactivated before the component is added, or addComponent would awake it at once.
  go->setActive(false);
  go->addComponent<Probe>(&journal, "a");
  // A frame of 0.005 is a quarter of a fixed step, so up to three of them add no fixedUpdate entry
  // to the journal.
  engine.runFrame(0.005);
  EXPECT_TRUE(take().empty());
  go->setActive(true);
  EXPECT_EQ(take(), (Lines{"a:awake", "a:onEnable"}));
  engine.runFrame(0.005);
  EXPECT_EQ(take(), (Lines{"a:start", "a:update", "a:lateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingAParentStopsItsChildrenAndReactivatingResumesWithoutNewStart) {
  qv::GameObject* parent = qv::GameObject::create("P");
  qv::GameObject* child = qv::GameObject::create("C", &parent->transform());
  child->addComponent<Probe>(&journal, "c");
  engine.runFrame(0.005);
  // Drops the creation and start entries, which are not the subject here.
  take();

  parent->setActive(false);
  // The child's own flag is untouched; only its state within the hierarchy follows the parent.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(take(), (Lines{"c:onDisable"}));
  // Together with the frame above these complete a fixed step of 0.02, so the silence covers
  // fixedUpdate too.
  engine.runFrames(3, 0.005);
  EXPECT_TRUE(take().empty());

  parent->setActive(true);
  engine.runFrame(0.005);
  EXPECT_EQ(take(), (Lines{"c:onEnable", "c:update", "c:lateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentStartsOnlyWhenEnabled) {
  qv::GameObject* go = qv::GameObject::create("A");
  go->setActive(false);
  auto* p = go->addComponent<Probe>(&journal, "a");
  p->setEnabled(false);
  go->setActive(true);
  // awake depends on the object being active, not on the component being enabled; onEnable and
  // start need both.
  EXPECT_EQ(take(), (Lines{"a:awake"}));
  engine.runFrames(2, 0.005);
  EXPECT_TRUE(take().empty());
  p->setEnabled(true);
  EXPECT_EQ(take(), (Lines{"a:onEnable"}));
  engine.runFrame(0.005);
  EXPECT_EQ(take(), (Lines{"a:start", "a:update", "a:lateUpdate"}));
  p->setEnabled(false);
  EXPECT_EQ(take(), (Lines{"a:onDisable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Spawner : qv::Component {
    std::vector<std::string>* journal;
    bool done = false;
    void update() override {
      // Limits it to one spawn, so the second frame's journal holds only the first object's
      // entries.
      if (done) return;
      done = true;
      qv::GameObject::create("New")->addComponent<Probe>(journal, "n");
    }
  };
  auto* s = qv::GameObject::create("S")->addComponent<Spawner>();
  // Has to be set before the first frame, as update hands it to the new probe.
  s->journal = &journal;
  engine.runFrame(0.005);
  // The new component also misses the lateUpdate of the frame it was added in.
  EXPECT_EQ(take(), (Lines{"n:awake", "n:onEnable"}));
  engine.runFrame(0.005);
  EXPECT_EQ(take(), (Lines{"n:start", "n:update", "n:lateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildrenAtTheEndOfTheFrame) {
  qv::GameObject* parent = qv::GameObject::create("P");
  qv::GameObject* child = qv::GameObject::create("C", &parent->transform());
  qv::GameObject* grandchild = qv::GameObject::create("G", &child->transform());
  grandchild->addComponent<Probe>(&journal, "g");
  // These references turn false once their object is gone, so they can be tested after
  // destruction, when the raw pointers must not be used.
  qv::ObjRef<qv::GameObject> refs[] = {parent, child, grandchild};
  engine.runFrame(0.005);
  take();
  qv::destroy(parent);
  engine.runFrame(0.005);
  // The doomed objects still take part in their last frame.
  EXPECT_EQ(take(), (Lines{"g:update", "g:lateUpdate", "g:onDisable", "g:onDestroy"}));
  for (auto& r : refs)
    EXPECT_FALSE(r);
  EXPECT_TRUE(engine.scenes().objects().empty());
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForGameTime) {
  qv::GameObject* go = qv::GameObject::create("A");
  qv::ObjRef<qv::GameObject> ref(go);
  // As a float, 0.3 is slightly above the exact value, so the comparison with three frames of 0.1
  // has to tolerate rounding for the object to go in the third.
  qv::destroy(go, 0.3f);
  engine.runFrames(2, 0.1);
  EXPECT_TRUE(ref);
  engine.runFrame(0.1);  // game time reaches 0.3
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  qv::GameObject* go = qv::GameObject::create("A");
  auto* p = go->addComponent<Probe>(&journal, "a");
  engine.runFrame(0.005);
  take();
  qv::destroy(p);
  engine.runFrame(0.005);
  // Unlike the children of a destroyed object, a component destroyed on its own gets no update in
  // its last frame.
  EXPECT_EQ(take(), (Lines{"a:onDisable", "a:onDestroy"}));
  EXPECT_EQ(go->getComponent<Probe>(), nullptr);
  EXPECT_TRUE(qv::ObjRef<qv::GameObject>(go));
}

TEST_F(Lifecycle, NeverAwokenComponentGetsNoOnDestroy) {
  qv::GameObject* go = qv::GameObject::create("A");
  go->setActive(false);
  go->addComponent<Probe>(&journal, "a");
  qv::destroy(go);
  engine.runFrame(0.005);
  // onDestroy is the counterpart of awake, so a component that never awoke gets neither.
  EXPECT_TRUE(take().empty());
}

}  // namespace

namespace {

// onDestroy hooks that destroy and create objects while the world is being torn down.
struct Chain : qv::Component {
  qv::ObjRef<qv::GameObject> next;
  std::vector<std::string>* journal = nullptr;
  bool spawn = false;
  void onDestroy() override {
    journal->push_back(name());
    // The reference is checked first because the next object may already be gone.
    if (next) qv::destroy(next.get());
    if (spawn) qv::GameObject::create("Spawned", &transform());  // a child of the dying object
  }
};

TEST_F(Lifecycle, DestructionHooksMayDestroyAndCreateObjects) {
  qv::GameObject* a = qv::GameObject::create("a");
  qv::GameObject* b = qv::GameObject::create("b");
  qv::GameObject* c = qv::GameObject::create("c");
  auto* ca = a->addComponent<Chain>();
  auto* cb = b->addComponent<Chain>();
  auto* cc = c->addComponent<Chain>();
  for (Chain* ch : {ca, cb, cc})
    ch->journal = &journal;
  // Only a is destroyed by the test; a's hook then destroys b, and b's hook destroys c. All three
  // must go at the end of the same frame, so the engine has to keep working through requests that
  // arrive while it is destroying.
  ca->next = b;
  cb->next = c;
  ca->spawn = true;
  qv::destroy(a);
  qv::destroy(a);  // twice is harmless
  engine.runFrame(0.005);
  // Each name appears once, although a was requested twice.
  EXPECT_EQ(take(), (Lines{"a", "b", "c"}));
  // Spawned became a child of a dying object and has to go with it, leaving neither an object nor
  // a root behind.
  EXPECT_EQ(qv::GameObject::find("Spawned"), nullptr);
  EXPECT_TRUE(engine.scenes().objects().empty());
  EXPECT_EQ(engine.scenes().activeScene().rootCount(), 0);
}

TEST_F(Lifecycle, EngineShutdownRunsDisableAndDestroyHooks) {
  {
    // This engine becomes current, so the object belongs to it and not to the fixture's engine.
    // Leaving the block destroys it without running a frame.
    qv::Engine other;
    qv::GameObject::create("A")->addComponent<Probe>(&journal, "a");
    take();
  }
  EXPECT_EQ(take(), (Lines{"a:onDisable", "a:onDestroy"}));
}

}  // namespace
