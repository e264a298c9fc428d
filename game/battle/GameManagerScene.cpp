#include "game/battle/GameManagerScene.h"

#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleHint.h"
#include "game/battle/BattleInterface.h"
#include "game/battle/GameManager.h"
#include "game/battle/PlayerController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/effects/NumberImage.h"

namespace {
qv::Transform* child(const char* name, qv::Transform* parent) {
  return &qv::GameObject::create(name, parent)->transform();
}
qv::Transform* findChild(qv::Transform* parent, const char* name) {
  if (!parent) return nullptr;
  for (qv::Transform* c : parent->children())
    if (c->gameObject()->name() == name) return c;
  return nullptr;
}

// The named child of the manager's object when the scene has it, else a new one.
qv::Transform* anchor(qv::Transform*& field, const char* name, qv::Transform* top) {
  if (!field) field = findChild(top, name);
  if (!field) field = child(name, top);
  return field;
}
}  // namespace

void GameManagerScene::RegisterComponents(qv::ComponentRegistry& registry) {
  registry.add<GameManager>("GameManager");
  registry.add<PopUpEndGame>("PopUpEndGame");
}

GameManager* GameManagerScene::Build(qv::Transform* root) {
  qv::GameObject* scene = qv::GameObject::create("CampaignScene", root);
  qv::Transform* top = &scene->transform();
  if (!BoardPool::Current())
    qv::GameObject::create("PoolManager", top)->addComponent<CodeBoardPool>();
  // The camera helper keeps itself across scenes, and with it the root it sits under: its
  // own root, so the battle is not kept with it.
  if (!CameraHelper::Instance()) {
    auto* helper = qv::GameObject::create("CameraHelper")->addComponent<CameraHelper>();
    helper->Measure();
  }
  // The manager's object stays inactive until its fields are set, so that awake sees them.
  qv::GameObject* battle = qv::GameObject::create("GameManager", top);
  battle->setActive(false);
  auto* manager = battle->addComponent<GameManager>();
  Complete(manager);
  return manager;
}

void GameManagerScene::Complete(GameManager* manager) {
  qv::Transform* top = &manager->transform();
  // The camera helper keeps itself across scenes, and with it the root it sits under: its
  // own root, so the battle is not kept with it.
  if (!CameraHelper::Instance()) {
    auto* helper = qv::GameObject::create("CameraHelper")->addComponent<CameraHelper>();
    helper->Measure();
  }
  if (!manager->transformTopView) {
    anchor(manager->transformTopView, "TopView", top);
    if (!manager->transformTopView->gameObject()->getComponent<qv::SpriteRenderer>())
      manager->transformTopView->gameObject()->addComponent<qv::SpriteRenderer>();
  }
  anchor(manager->transformGrid, "Grid", top);
  anchor(manager->transformBlocker, "Blockers", top);
  anchor(manager->opponentContainer, "OpponentContainer", top);
  anchor(manager->petContainer, "PetContainer", top);
  if (!manager->opponentPosition) anchor(manager->opponentPosition, "OpponentPosition", top);
  if (!manager->LineCenter) anchor(manager->LineCenter, "LineCenter", top);
  if (!manager->transformEffectWarning) {
    anchor(manager->transformEffectWarning, "EffectWarning", top);
    manager->transformEffectWarning->gameObject()->setActive(false);
  }
  if (!manager->spriteFullMask) {
    qv::Transform* mask = findChild(top, "FullMask");
    if (!mask) mask = child("FullMask", top);
    manager->spriteFullMask = mask->gameObject()->getComponent<qv::SpriteRenderer>();
    if (!manager->spriteFullMask)
      manager->spriteFullMask = mask->gameObject()->addComponent<qv::SpriteRenderer>();
    mask->gameObject()->setActive(false);
  }
  if (!manager->transformHandTutorial) {
    manager->transformHandTutorial = qv::GameObject::create("HandTutorial", top);
    manager->transformHandTutorial->setActive(false);
    // The pointing hand: its fingertip is the point that follows the path.
    if (auto hand = manager->GamePlayAtlas ? manager->GamePlayAtlas->getSprite("hand") : nullptr) {
      qv::GameObject* picture =
          qv::GameObject::create("Hand", &manager->transformHandTutorial->transform());
      auto* r = picture->addComponent<qv::SpriteRenderer>();
      r->sprite = hand;
      r->setSortingLayerName("Popup");
      r->setSortingOrder(60);
      picture->transform().setLocalPosition({0.25f, -0.45f, 0});
      picture->transform().setLocalScale({0.8f, 0.8f, 1});
    }
  }
  BattleInterface::Build(*manager, top);
  BattleInterface::Layout(*manager, top);
  // The hint after idle, watching the battle from its own object.
  if (!manager->gameObject()->findChild("BattleHint")) BattleHint::Create(manager);
}
