/*
 * Runs fades at a fixed 1/60 s step and checks alpha and scale at moments where the eased value is
 * easy to work out. Each test configures an inactive object, activates it to start the fade, then
 * advances the engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Fader.h"
#include "engine/ui/Image.h"

namespace {

class FaderTest : public ::testing::Test {
 protected:
  // An inactive object, so the fields are in place before the fade starts.
  qv::GameObject* make() {
    auto* go = qv::GameObject::create("Flash");
    go->setActive(false);
    return go;
  }
  qv::Engine engine_;
};

TEST_F(FaderTest, FadesOutAndGrowsThenComesBackFreshWhenReused) {
  auto* go = make();
  auto* sprite = go->addComponent<qv::SpriteRenderer>();
  sprite->color = qv::Color(1, 1, 1, 0.8f);
  auto* fader = go->addComponent<qv::Fader>();
  fader->duration = 1;
  fader->grow = 2;
  fader->ease = qv::Ease::Linear;
  int completed = 0;
  fader->onComplete().addListener([&] { ++completed; });
  go->setActive(true);

  // 30 frames are 0.5 s, half of the duration. Linear easing gives 0.8 x 0.5 = 0.4 for alpha and
  // 1.5 for a scale going from 1 to 2.
  engine_.runFrames(30, 1.0 / 60);
  EXPECT_NEAR(sprite->color.a, 0.4f, 1e-3);
  EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-3);
  // 70 frames in all, about 1.17 s, so the fade is past its end and must have completed once, not
  // once per later frame.
  engine_.runFrames(40, 1.0 / 60);
  EXPECT_FLOAT_EQ(sprite->color.a, 0);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 2);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(fader->isPlaying());

  // Back to the pool and out again: the same fade from the same start.
  go->setActive(false);
  // No frame runs between deactivating and these checks, so the starting values must be restored
  // by the deactivation itself.
  EXPECT_FLOAT_EQ(sprite->color.a, 0.8f);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1);
  go->setActive(true);
  engine_.runFrames(30, 1.0 / 60);
  EXPECT_NEAR(sprite->color.a, 0.4f, 1e-3);
}

TEST_F(FaderTest, FadesACanvasGroupInsteadOfItsPicturesAndCanFadeIn) {
  auto* go = make();
  auto* image = go->addComponent<qv::Image>();
  auto* group = go->addComponent<qv::CanvasGroup>();
  auto* fader = go->addComponent<qv::Fader>();
  fader->duration = 0.5f;
  fader->fadeIn = true;
  fader->ease = qv::Ease::Linear;
  fader->deactivateOnEnd = false;
  go->setActive(true);
  // Activation alone puts the group at the start of the fade; waiting for the first frame would
  // show it at full alpha for a moment.
  EXPECT_FLOAT_EQ(group->alpha, 0);
  engine_.runFrames(15, 1.0 / 60);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(image->color.a, 1) << "the group fades, not the picture";
  engine_.runFrames(30, 1.0 / 60);
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(FaderTest, OvershootingEasesKeepTheAlphaInRangeAndMayHideTheObjectAtTheEnd) {
  auto* go = make();
  auto* sprite = go->addComponent<qv::SpriteRenderer>();
  auto* fader = go->addComponent<qv::Fader>();
  fader->duration = 0.5f;
  fader->ease = qv::Ease::OutBack;
  fader->deactivateOnEnd = true;
  go->setActive(true);
  // 40 frames cover 0.67 s, more than the 0.5 s fade. OutBack runs past its target before
  // settling, which for a fade to 0 means below 0 unless the alpha is clamped.
  for (int i = 0; i < 40; ++i) {
    engine_.runFrame(1.0 / 60);
    EXPECT_GE(sprite->color.a, 0);
    EXPECT_LE(sprite->color.a, 1);
  }
  EXPECT_FALSE(go->activeSelf());
  EXPECT_FLOAT_EQ(sprite->color.a, 1) << "hidden objects are given their colour back";
}

}  // namespace
