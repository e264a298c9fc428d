/*
 * Lays out a roster with InitLayout against a dock at y 3.5 and a bottom bar at y -6, then reads
 * back where its parts ended up. No frame is run, so the positions must be right as soon as the
 * call returns. World positions tie the parts to the dock and the bar, while local ones check
 * offsets between the parts.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/MonstersController.h"

namespace {

TEST(MonstersControllerLayoutTest, PartsFollowTheDockAndTheBottomBar) {
  qv::Engine engine;
  engine.makeCurrent();
  auto* dock = qv::GameObject::create("Dock");
  dock->transform().setPosition({0, 3.5f, 0});
  auto* roster = qv::GameObject::create("Roster")->addComponent<MonstersController>();
  roster->InitLayout(&dock->transform(), 0.8f, 1.0f, 1.0f, -6.0f);

  EXPECT_FLOAT_EQ(roster->transform().position().y, 3.5f);
  EXPECT_FLOAT_EQ(roster->transformImage->localScale().x, 0.8f);
  auto* background = roster->transformImage->gameObject()->getComponent<qv::RectTransform>();
  ASSERT_TRUE(background);
  // The width is divided by the 0.8 scale: 1920 units shrink back to 1536 on screen.
  EXPECT_FLOAT_EQ(background->sizeDelta.x, 1536.0f / 0.8f);
  EXPECT_FLOAT_EQ(background->sizeDelta.y, 1400.0f);
  const float dockY = roster->dockBossTransform->position().y;
  EXPECT_FLOAT_EQ(roster->bossTransform->position().y, dockY);
  EXPECT_FLOAT_EQ(roster->transformInfoExp->position().y, dockY - 0.4f);
  EXPECT_FLOAT_EQ(roster->btnUpgrade->transform().localPosition().y,
                  roster->transformInfoExp->localPosition().y - 180);
  // At the bottom bar, then 170 up in its own frame.
  roster->monsterTransforms->setLocalPosition({roster->monsterTransforms->localPosition().x,
                                               roster->monsterTransforms->localPosition().y - 170,
                                               0});
  // Taking off the 170 must land on the last InitLayout argument.
  EXPECT_NEAR(roster->monsterTransforms->position().y, -6.0f, 1e-4);
}

}  // namespace
