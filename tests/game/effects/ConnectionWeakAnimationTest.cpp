/*
 * Checks the weak-connection indicator, which moves to its next sprite every fifth frame, wraps
 * after the last one and starts over whenever it is hidden. The fixture puts the animation on a
 * sprite renderer with its atlas already set, while the later tests let CreateIndicator build an
 * interface image that asks for its frames on first show. Each test has its own engine and
 * advances time by running frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/effects/ConnectionWeakAnimation.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"

namespace {

// Builds eleven blank sprites named 10001 to 10011. The tests recognise a frame by its name alone.
std::shared_ptr<qv::SpriteAtlas> frames() {
  auto atlas = std::make_shared<qv::SpriteAtlas>("connection", nullptr);
  for (int n = 10001; n <= 10011; ++n) {
    auto sprite = std::make_shared<qv::Sprite>();
    sprite->name = std::to_string(n);
    atlas->add(sprite);
  }
  return atlas;
}

class ConnectionWeakAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto atlas = frames();
    indicator = qv::GameObject::create("ConnectionWeak");
    // The object stays inactive until the renderer and the atlas are in place, because activating
    // it shows the first sprite.
    indicator->setActive(false);
    renderer = indicator->addComponent<qv::SpriteRenderer>();
    animation = indicator->addComponent<ConnectionWeakAnimation>();
    animation->spriteAtlas = atlas;
    indicator->setActive(true);
  }
  // An empty string means that no sprite is set.
  std::string shown() const { return renderer->sprite ? renderer->sprite->name : ""; }

  qv::Engine engine;
  qv::GameObject* indicator = nullptr;
  qv::SpriteRenderer* renderer = nullptr;
  ConnectionWeakAnimation* animation = nullptr;
};

TEST_F(ConnectionWeakAnimationTest, StepsEveryFifthFrameAndWrapsAfterTheLastSprite) {
  EXPECT_EQ(shown(), "10001");
  engine.runFrames(4, 1.0 / 60);
  EXPECT_EQ(shown(), "10001");
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(shown(), "10002");
  // The fifth frame brought 10002, so nine more steps of five frames reach 10011, the last sprite,
  // and one further step wraps around.
  engine.runFrames(5 * 9, 1.0 / 60);
  EXPECT_EQ(shown(), "10011");
  engine.runFrames(5, 1.0 / 60);
  EXPECT_EQ(shown(), "10001");
}

TEST_F(ConnectionWeakAnimationTest, HidingStartsItOverFromTheFirstSprite) {
  // Thirteen frames are two full steps and three frames over, so both the sprite and the frame
  // counter have something to reset.
  engine.runFrames(13, 1.0 / 60);
  EXPECT_EQ(shown(), "10003");
  indicator->setActive(false);
  EXPECT_EQ(animation->countSprite, animation->min);
  EXPECT_EQ(animation->countFrame, 0);
  indicator->setActive(true);
  EXPECT_EQ(shown(), "10001");
  // A full five frames are needed again. If the three left over had survived, the sprite would
  // have changed after two.
  engine.runFrames(5, 1.0 / 60);
  EXPECT_EQ(shown(), "10002");
}

// The indicator the game makes for its game server client: an interface picture on a layer of
// its own, hidden until a ping goes wrong, its frames found only then.
TEST(ConnectionWeakIndicatorTest, MadeHiddenAboveTheScreensItsFramesFoundOnFirstShow) {
  qv::Engine engine;
  qv::GameObject* owner = qv::GameObject::create("GameServerClient");
  int asked = 0;
  ConnectionWeakAnimation* animation =
      ConnectionWeakAnimation::CreateIndicator(&owner->transform(), [&asked] {
        ++asked;
        return frames();
      });
  ASSERT_NE(animation, nullptr);
  qv::GameObject* indicator = animation->gameObject();
  EXPECT_FALSE(indicator->activeSelf());
  ASSERT_NE(animation->image, nullptr);
  EXPECT_FALSE(animation->image->raycastTarget) << "it must not swallow taps on the screen";
  auto* layer = indicator->transform().parent()->gameObject()->getComponent<qv::Canvas>();
  ASSERT_NE(layer, nullptr);
  // The layer sits between the two, so the indicator covers the loading screen but never an alert.
  EXPECT_GT(layer->sortingOrder, SceneController::kLoadingSortingOrder);
  EXPECT_LT(layer->sortingOrder, PopUpController::kAlertSortingOrder);
  engine.runFrames(3, 1.0 / 60);
  EXPECT_EQ(asked, 0) << "nothing is loaded while the connection is fine";

  indicator->setActive(true);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(animation->image->sprite);
  EXPECT_EQ(animation->image->sprite->name, "10001");
  engine.runFrames(5, 1.0 / 60);
  EXPECT_EQ(animation->image->sprite->name, "10002");
  indicator->setActive(false);
  // Hiding puts the first sprite back at once, without waiting for the next show.
  EXPECT_EQ(animation->image->sprite->name, "10001");
  indicator->setActive(true);
  EXPECT_EQ(asked, 1) << "the frames are found once";
}

TEST(ConnectionWeakIndicatorTest, WithoutFramesItStillShowsAsAPlainStrip) {
  qv::Engine engine;
  ConnectionWeakAnimation* animation =
      ConnectionWeakAnimation::CreateIndicator(nullptr, [] { return nullptr; });
  animation->gameObject()->setActive(true);
  // Six frames go past one sprite step, so stepping without any frames is covered too.
  engine.runFrames(6, 1.0 / 60);
  EXPECT_FALSE(animation->image->sprite);
  EXPECT_GT(animation->image->color.a, 0.5f);
  EXPECT_NE(animation->image->color, qv::Color::white()) << "a white box reads as a glitch";
}

}  // namespace
