#include "game/screens/TutorialNewbie.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/screens/CampaignController.h"

namespace {
qv::SpriteRenderer* addPicture(qv::GameObject* object, const std::string& name, int order) {
  auto* sprite = object->addComponent<qv::SpriteRenderer>();
  if (auto* map = CampaignController::Instance()) sprite->sprite = map->loadSprite("", name);
  sprite->setSortingOrder(order);
  return sprite;
}
}  // namespace

TutorialNewbie* TutorialNewbie::CreateDefault() {
  auto* go = qv::GameObject::create("TutorialNewbie");
  auto* tutorial = go->addComponent<TutorialNewbie>();
  auto* shade = addPicture(go, "mask", 60);
  shade->color = qv::Color{0, 0, 0, 0.6f};
  auto* boss = qv::GameObject::create("SpriteMaskBoss", &go->transform());
  addPicture(boss, "ring", 61);
  tutorial->SpriteMaskBoss = boss;
  auto* button = qv::GameObject::create("SpriteMaskButton", &go->transform());
  addPicture(button, "ring", 61);
  button->setActive(false);
  tutorial->SpriteMaskButton = button;
  auto* hand = qv::GameObject::create("Hand", &go->transform());
  addPicture(hand, "hand", 62);
  tutorial->TransformHand = &hand->transform();
  return tutorial;
}

void TutorialNewbie::start() {
  StepTutorialNewbie = 1;
}

void TutorialNewbie::CheckMaskButton(qv::GameObject* popupNode) {
  (void)popupNode;
  qv::Log::info("StepTutorialNewbie " + std::to_string(StepTutorialNewbie));
  if (SpriteMaskBoss) SpriteMaskBoss->setActive(false);
  auto* map = CampaignController::Instance();
  const qv::Vec3 dock = map ? map->dockTutorialPosition() : qv::Vec3{0, 0, 0};
  if (SpriteMaskButton) {
    SpriteMaskButton->setActive(true);
    SpriteMaskButton->transform().setPosition(dock);
  }
  if (TransformHand) TransformHand->setPosition({-0.5f, dock.y, TransformHand->position().z});
}
