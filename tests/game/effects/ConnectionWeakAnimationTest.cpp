#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/ConnectionWeakAnimation.h"

namespace {

class ConnectionWeakAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto atlas = std::make_shared<qv::SpriteAtlas>("connection", nullptr);
    for (int n = 10001; n <= 10011; ++n) {
      auto sprite = std::make_shared<qv::Sprite>();
      sprite->name = std::to_string(n);
      atlas->add(sprite);
    }
    indicator = qv::GameObject::create("ConnectionWeak");
    indicator->setActive(false);
    renderer = indicator->addComponent<qv::SpriteRenderer>();
    animation = indicator->addComponent<ConnectionWeakAnimation>();
    animation->spriteAtlas = atlas;
    indicator->setActive(true);
  }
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
  engine.runFrames(5 * 9, 1.0 / 60);
  EXPECT_EQ(shown(), "10011");
  engine.runFrames(5, 1.0 / 60);
  EXPECT_EQ(shown(), "10001");
}

TEST_F(ConnectionWeakAnimationTest, HidingStartsItOverFromTheFirstSprite) {
  engine.runFrames(13, 1.0 / 60);
  EXPECT_EQ(shown(), "10003");
  indicator->setActive(false);
  EXPECT_EQ(animation->countSprite, animation->min);
  EXPECT_EQ(animation->countFrame, 0);
  indicator->setActive(true);
  EXPECT_EQ(shown(), "10001");
  engine.runFrames(5, 1.0 / 60);
  EXPECT_EQ(shown(), "10002");
}

}  // namespace
