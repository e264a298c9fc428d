// The board's components as object templates name them.
#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/BoardComponents.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"

namespace {

// Checks that the registered names create working components and that fields set by name do more
// than store a pointer.
TEST(BoardComponentsTest, TemplateFieldsReachTheComponents) {
  qv::Engine engine;
  qv::ComponentRegistry registry;
  RegisterBoardComponents(registry);
  for (const char* name :
       {"HexaController", "HexBlocker", "LineP2PEffect", "ConnectionWeakAnimation", "AppearImage",
        "ObjectMoving", "EffectHitText", "NumberSprite", "Rotate", "RotateLooping"})
    EXPECT_TRUE(registry.contains(name)) << name;

  qv::GameObject* tile = qv::GameObject::create("HexaTile");
  qv::GameObject* sprite = qv::GameObject::create("Sprite", &tile->transform());
  auto* renderer = sprite->addComponent<qv::SpriteRenderer>();
  const auto* type = registry.find("HexaController");
  // create hands back a general component pointer; the cast is right only because the type was
  // looked up under this same name.
  auto* hexa = static_cast<HexaController*>(type->create(*tile));
  qv::FieldValue v;
  v.type = qv::FieldType::Object;
  v.object = sprite;
  // Setting the one field also fills spriteImage from the same object, so the renderer has to be
  // on the sprite before this call.
  type->field("transformSprite")->set(*hexa, v);
  EXPECT_EQ(hexa->transformSprite, &sprite->transform());
  EXPECT_EQ(hexa->spriteImage, renderer);

  qv::GameObject* blockerObject = qv::GameObject::create("HexBlocker");
  qv::FieldValue walls;
  walls.type = qv::FieldType::ObjectList;
  for (int i = 0; i < 6; ++i)
    walls.objects.push_back(qv::GameObject::create("Wall", &blockerObject->transform()));
  const auto* blockerType = registry.find("HexBlocker");
  auto* blocker = static_cast<HexBlocker*>(blockerType->create(*blockerObject));
  // The walls are handed over before InitData, which switches them on and off.
  blockerType->field("goBlocker")->set(*blocker, walls);
  // The text "4" turns on the wall at index 3, so sides in this text count from one.
  blocker->InitData(0, 0, "4", 2);
  EXPECT_TRUE(walls.objects[3]->activeSelf());
  EXPECT_FALSE(walls.objects[0]->activeSelf());
}

}  // namespace
