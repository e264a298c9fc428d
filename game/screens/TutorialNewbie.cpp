#include "game/screens/TutorialNewbie.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/screens/CampaignController.h"

namespace {
// World units the shade covers; map units of ring and hand per picture pixel.
constexpr float kShadeSize = 40.0f;
constexpr float kRingScale = 3.0f;
constexpr float kHandScale = 1.5f;

qv::SpriteRenderer* addPicture(qv::GameObject* object, const std::string& name, int order,
                               const char* layer = "Default") {
  auto* sprite = object->addComponent<qv::SpriteRenderer>();
  if (auto* map = CampaignController::Instance()) sprite->sprite = map->loadSprite("", name);
  sprite->setSortingLayerName(layer);
  sprite->setSortingOrder(order);
  return sprite;
}
}  // namespace

TutorialNewbie* TutorialNewbie::CreateDefault() {
  auto* go = qv::GameObject::create("TutorialNewbie");
  auto* tutorial = go->addComponent<TutorialNewbie>();
  // The map's pictures are in map units: the parts take the map's scale; the shade is
  // stretched far past any screen.
  auto* map = CampaignController::Instance();
  const float scale = map ? map->worldPerMapUnit * map->transform().lossyScale().x
                          : CampaignController::WorldPerMapUnit();
  auto* shadeObject = qv::GameObject::create("Shade", &go->transform());
  auto* shade = addPicture(shadeObject, "mask", 60);
  shade->color = qv::Color{0, 0, 0, 0.6f};
  if (shade->sprite) {
    const qv::Vec2 size = shade->sprite->worldSize();
    if (size.x > 0 && size.y > 0)
      shadeObject->transform().setLocalScale({kShadeSize / size.x, kShadeSize / size.y, 1});
  }
  auto* boss = qv::GameObject::create("SpriteMaskBoss", &go->transform());
  boss->transform().setLocalScale({scale * kRingScale, scale * kRingScale, 1});
  // The cut-outs and the hand show over the map's figures (the "Boss" layer); the shade
  // leaves the figures bright, so the present boss stands out.
  addPicture(boss, "ring", 61, "Popup");
  tutorial->SpriteMaskBoss = boss;
  auto* button = qv::GameObject::create("SpriteMaskButton", &go->transform());
  button->transform().setLocalScale({scale * kRingScale * 1.6f, scale * kRingScale, 1});
  addPicture(button, "ring", 61, "Popup");
  button->setActive(false);
  tutorial->SpriteMaskButton = button;
  auto* hand = qv::GameObject::create("Hand", &go->transform());
  hand->transform().setLocalScale({scale * kHandScale, scale * kHandScale, 1});
  addPicture(hand, "hand", 62, "Popup");
  tutorial->TransformHand = &hand->transform();
  return tutorial;
}

void TutorialNewbie::start() {
  StepTutorialNewbie = 1;
}

void TutorialNewbie::CheckMaskButton(qv::GameObject* popupNode) {
  qv::Transform* popupHand = popupNode ? popupNode->transform().find(kPopupHandName) : nullptr;
  if (popupHand) popupHand->gameObject()->setActive(true);
  qv::Log::info("StepTutorialNewbie " + std::to_string(StepTutorialNewbie));
  if (SpriteMaskBoss) SpriteMaskBoss->setActive(false);
  auto* map = CampaignController::Instance();
  const qv::Vec3 dock = map ? map->dockTutorialPosition() : qv::Vec3{0, 0, 0};
  if (SpriteMaskButton) {
    SpriteMaskButton->setActive(true);
    SpriteMaskButton->transform().setPosition(dock);
  }
  if (TransformHand) {
    TransformHand->setPosition({-0.5f, dock.y, TransformHand->position().z});
    // Under the popup it would only peek out from behind it.
    if (popupHand) TransformHand->gameObject()->setActive(false);
  }
}

void TutorialNewbie::BackToNode(qv::GameObject* popupNode) {
  if (qv::Transform* popupHand = popupNode ? popupNode->transform().find(kPopupHandName) : nullptr)
    popupHand->gameObject()->setActive(false);
  if (SpriteMaskBoss) SpriteMaskBoss->setActive(true);
  if (SpriteMaskButton) SpriteMaskButton->setActive(false);
  if (TransformHand) TransformHand->gameObject()->setActive(true);
}
