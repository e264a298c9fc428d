/*
 * Runs tweens on real game objects and components through the engine's frame loop instead of
 * stepping a manager by hand. It checks which property each helper writes, that the global manager
 * ticks with the engine it is attached to, and that tweens end together with the object they
 * belong to. Small components with different colour and opacity members stand in for the shapes
 * that fade and color have to handle. Since qv::destroy frees an object only at the end of the
 * frame, the lifetime cases run a frame before they look at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace {

using qv::Ease;
using qv::Vec3;
namespace tween = qv::tween;

// A component with a colour, as sprites and texts have.
struct Tinted : qv::Component {
  qv::Color tint;
  qv::Color color() const { return tint; }
  void setColor(qv::Color c) { tint = c; }
};

// Colour and opacity as plain members.
struct Painted : qv::Component {
  qv::Color color = qv::Color::white();
  float alpha = 1;
};
// Has a colour but no opacity of its own, so a fade has to go into the colour's alpha.
struct Sprite : qv::Component {
  qv::Color color = qv::Color::white();
};

// One with an opacity of its own, as a canvas group has.
struct Group : qv::Component {
  float opacity = 1;
  float alpha() const { return opacity; }
  void setAlpha(float a) { opacity = a; }
};

// Kills its object's tweens, completing them, when it is destroyed (as popups do).
struct Popup : qv::Component {
  void onDestroy() override { tween::killTweensOf(*gameObject(), true); }
};

class TransformTweenTest : public ::testing::Test {
 protected:
  // The manager is global and outlives each test; tweens left in it would be counted by the
  // activeCount checks of the next one.
  void SetUp() override { qv::TweenManager::global().clear(); }
  void TearDown() override { qv::TweenManager::global().clear(); }

  // Members are initialised in this order: the engine exists before the object is created, and t
  // is bound last. Since t refers into go, it must not be used once go has been freed.
  qv::Engine engine;
  qv::GameObject* go = qv::GameObject::create("Tile");
  qv::Transform& t = go->transform();
};

TEST_F(TransformTweenTest, TheEngineTicksTweensEveryFrame) {
  auto h = tween::localMove(t, {1, 2, 0}, 0.5f).setEase(Ease::Linear);
  // The first frame already counts in full: 2 * 0.1 s of 0.5 s is 0.4 of the way.
  engine.runFrames(2, 0.1);
  EXPECT_NEAR(t.localPosition().x, 0.4f, 1e-5f);  // the tween starts in the first frame
  engine.runFrames(3, 0.1);
  EXPECT_EQ(t.localPosition(), (Vec3{1, 2, 0}));
  EXPECT_FALSE(h.isActive());
}

TEST_F(TransformTweenTest, GameTimeScaleFreezesNormalTweensButNotUnscaledOnes) {
  auto* child = qv::GameObject::create("Child");
  tween::localMoveX(t, 1, 1).setEase(Ease::Linear);
  tween::localMoveX(child->transform(), 1, 1).setEase(Ease::Linear).setUnscaled();
  // Game time stands still, while five frames of 0.1 s still give the unscaled tween half of its
  // second.
  qv::Time::setTimeScale(0);
  engine.runFrames(5, 0.1);
  EXPECT_EQ(t.localPosition().x, 0);
  EXPECT_NEAR(child->transform().localPosition().x, 0.5f, 1e-5f);
  qv::Time::setTimeScale(1);
}

TEST_F(TransformTweenTest, EachKindWritesItsOwnProperty) {
  auto* parent = qv::GameObject::create("Board");
  parent->transform().setPosition({10, 0, 0});
  t.setParent(&parent->transform(), false);
  // These two run together on one position, so each may write only its own axis. With the parent
  // at x = 10, local x 2 becomes world x 12.
  tween::moveY(t, 5, 0.5f);       // world y
  tween::localMoveX(t, 2, 0.5f);  // local x: the per-axis tweens combine
  tween::scaleY(t, 3, 0.5f);
  tween::localRotate(t, 90, 0.5f);
  engine.runFrames(6, 0.1);
  EXPECT_EQ(t.localPosition().x, 2);
  EXPECT_FLOAT_EQ(t.position().x, 12);
  EXPECT_FLOAT_EQ(t.position().y, 5);
  EXPECT_EQ(t.localScale(), (Vec3{1, 3, 1}));
  EXPECT_EQ(t.localEulerAngles(), (Vec3{0, 0, 90}));

  // A single number scales all three axes. The path starts from the current local position, (2, 5,
  // 0), and passes through (2, 0, 0).
  tween::scale(t, 0.f, 0.2f);
  tween::localPath(t, {{2, 0, 0}, {0, 0, 0}}, 0.2f);
  engine.runFrames(3, 0.1);
  EXPECT_EQ(t.localScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(t.localPosition(), (Vec3{0, 0, 0}));
}

TEST_F(TransformTweenTest, ShakePutsTheObjectBackWhereItWas) {
  t.setLocalPosition({1, 1, 0});
  t.setLocalEulerAngles({0, 0, 15});
  // The duration is 1 s and the strength 0.2, which gives the bound on x below; z must not move.
  // With the delay it ends at 1.2 s, well inside the 2 s of the loop.
  tween::shakePosition(t, 1, 0.2f, 20, 90, false, true).setDelay(0.2f);
  tween::shakeRotation(t, 0.5f, 30.f);
  // Without this flag a shake that did nothing would pass all the other checks.
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    engine.runFrame(0.1);
    moved = moved || t.localPosition() != Vec3{1, 1, 0};
    EXPECT_NEAR(t.localPosition().x, 1, 0.2f + 1e-5f);
    EXPECT_EQ(t.localPosition().z, 0);
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(t.localPosition(), (Vec3{1, 1, 0}));
  EXPECT_EQ(t.localEulerAngles(), (Vec3{0, 0, 15}));
}

TEST_F(TransformTweenTest, DiesWithItsGameObject) {
  std::vector<std::string> events;
  auto move = tween::move(t, {5, 5, 0}, 1)
                  .onUpdate([&] { events.push_back("update"); })
                  .onComplete([&] { events.push_back("complete"); })
                  .onKill([&] { events.push_back("kill"); });
  auto* tint = go->addComponent<Tinted>();
  auto fade = tween::fade(*tint, 0, 1).onComplete([&] { events.push_back("fade"); });
  qv::destroy(go);
  engine.runFrame(0.1);  // still alive in this frame; freed at its end
  // The frame above may still have logged an update. From here on nothing may be logged, not even
  // a kill, though 20 frames would have been enough for both tweens to complete.
  events.clear();
  engine.runFrames(20, 0.1);  // the transform and component are gone: the tweens must not touch
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(fade.isActive());
}

TEST_F(TransformTweenTest, ACompletionMayDestroyTheTarget) {
  // "Fly there, then go away": the usual end of an effect.
  int done = 0;
  tween::move(t, {1, 0, 0}, 0.2f).onComplete([&] {
    ++done;
    qv::destroy(go);
  });
  // Still running when the move's completion destroys the object, so it has to end with the object
  // rather than write to a freed transform.
  tween::scale(t, 2.f, 1);
  engine.runFrames(10, 0.1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(qv::TweenManager::global().activeCount(), 0);
}

TEST_F(TransformTweenTest, TweensKilledWithCompleteInOnDestroyFinishOnce) {
  go->addComponent<Popup>();
  int completions = 0;
  tween::scaleY(t, 1, 0.3f).setDelay(0.3f).onComplete([&] { ++completions; });
  auto seq = tween::sequence();
  seq.append(tween::localMoveY(t, -50, 0.5f)).appendCallback([&] { ++completions; });
  // The target of a nested tween doesn't end the sequence around it, so the sequence itself is
  // tied to the object's life.
  seq.setLink(go->lifeToken());
  engine.runFrame(0.1);
  qv::destroy(go);
  engine.runFrame(0.1);  // destroyed at the end of this frame, long before either would finish
  // One from the scale, which was still in its delay, and one from the callback at the sequence's
  // end; both are run by the completing kill in Popup::onDestroy.
  EXPECT_EQ(completions, 2);
  engine.runFrames(10, 0.1);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(qv::TweenManager::global().activeCount(), 0);
}

TEST_F(TransformTweenTest, KillTweensOfATransformOrComponent) {
  tween::localMove(t, {1, 1, 0}, 1);
  tween::scale(t, 2.f, 1);
  auto* other = qv::GameObject::create("Other");
  auto theirs = tween::localMove(other->transform(), {1, 1, 0}, 1);
  auto* tint = go->addComponent<Tinted>();
  tween::color(*tint, {1, 0, 0, 1}, 1);
  engine.runFrame(0.1);
  // The count is 2, not 3: the colour tween sits on the same game object but belongs to the
  // component, and is killed separately below.
  EXPECT_EQ(tween::killTweensOf(t, true), 2);
  EXPECT_EQ(t.localPosition(), (Vec3{1, 1, 0}));
  EXPECT_EQ(t.localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(tween::killTweensOf(*tint, true), 1);
  EXPECT_EQ(tint->tint, (qv::Color{1, 0, 0, 1}));
  EXPECT_TRUE(theirs.isActive());
}

TEST_F(TransformTweenTest, FadesUseTheOpacityWhenThereIsOne) {
  auto* group = go->addComponent<Group>();
  auto* tint = go->addComponent<Tinted>();
  tint->tint = {0.5f, 0.5f, 0.5f, 1};
  auto* painted = go->addComponent<Painted>();
  auto* sprite = go->addComponent<Sprite>();
  tween::fade(*group, 0.25f, 0.3f);
  tween::fade(*tint, 0, 0.3f);
  tween::fade(*painted, 0.5f, 0.3f);
  tween::fade(*sprite, 0.5f, 0.3f);
  // The delay lets the fade finish first, as both write the sprite's colour. After three frames
  // only alpha has changed; the color tween then sets all four channels.
  tween::color(*sprite, {0, 1, 0, 1}, 0.1f).setDelay(0.3f);
  engine.runFrames(3, 0.1);
  EXPECT_EQ(group->opacity, 0.25f);
  EXPECT_EQ(tint->tint, (qv::Color{0.5f, 0.5f, 0.5f, 0}));
  EXPECT_EQ(painted->alpha, 0.5f);
  EXPECT_EQ(painted->color, qv::Color::white());  // its own opacity, not the colour's
  EXPECT_EQ(sprite->color, (qv::Color{1, 1, 1, 0.5f}));
  engine.runFrames(2, 0.1);
  EXPECT_EQ(sprite->color, (qv::Color{0, 1, 0, 1}));
}

TEST(TweenManagerEngine, FollowsTheCurrentEngineAndTicksOncePerFrame) {
  auto& manager = qv::TweenManager::global();
  manager.clear();
  float x = 0;
  auto token = std::make_shared<int>();
  {
    qv::Engine first;
    // The target is a bare token that only marks the tween's life; the value is the local x,
    // captured by reference.
    tween::to([&] { return x; }, [&](const float& v) { x = v; }, 1, 1, token).setEase(Ease::Linear);
    EXPECT_EQ(manager.attachedEngine(), &first);
    first.runFrame(0.25);
    EXPECT_FLOAT_EQ(x, 0.25f);
  }
  EXPECT_EQ(manager.attachedEngine(), nullptr);  // gone with its engine
  qv::Engine second;
  qv::Engine third;
  third.makeCurrent();
  // The delay is far longer than the test; the call is made only for its attaching.
  tween::delayedCall(10, [] {});  // attaches to the current engine
  EXPECT_EQ(manager.attachedEngine(), &third);
  second.runFrame(0.25);  // not attached: does not tick
  third.runFrame(0.25);
  // The tween outlived its first engine and went on from 0.25. Had the second engine ticked it
  // too, x would be 0.75.
  EXPECT_FLOAT_EQ(x, 0.5f);
  // The tween is only halfway and refers to the local x, so it is dropped before x goes out of
  // scope.
  manager.clear();
}

}  // namespace
