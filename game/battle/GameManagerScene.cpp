#include "game/battle/GameManagerScene.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/battle/GameManager.h"
#include "game/battle/PlayerController.h"
#include "game/board/BoardPool.h"
#include "game/board/CameraHelper.h"
#include "game/screens/NumberImage.h"
#include "game/screens/PopUpEndGame.h"

namespace {
qv::Transform* child(const char* name, qv::Transform* parent) {
  return &qv::GameObject::create(name, parent)->transform();
}
}  // namespace

GameManager* GameManagerScene::Build(qv::Transform* root) {
  qv::GameObject* scene = qv::GameObject::create("CampaignScene", root);
  qv::Transform* top = &scene->transform();
  if (!BoardPool::Current())
    qv::GameObject::create("PoolManager", top)->addComponent<CodeBoardPool>();
  if (!CameraHelper::Instance()) {
    auto* helper = qv::GameObject::create("CameraHelper", top)->addComponent<CameraHelper>();
    helper->Measure();
  }
  // The manager's object stays inactive until its fields are set, so that awake sees them.
  qv::GameObject* battle = qv::GameObject::create("GameManager", top);
  battle->setActive(false);
  auto* manager = battle->addComponent<GameManager>();
  manager->transformTopView = child("TopView", top);
  manager->transformTopView->gameObject()->addComponent<qv::SpriteRenderer>();
  manager->transformGrid = child("Grid", top);
  manager->transformBlocker = child("Blockers", top);
  manager->opponentContainer = child("OpponentContainer", top);
  manager->petContainer = child("PetContainer", top);
  const float topY = CameraHelper::Instance() ? CameraHelper::Instance()->TopWorldPoint : 5.0f;
  manager->opponentPosition = child("OpponentPosition", top);
  manager->opponentPosition->setPosition({0, topY * 0.55f, 0});
  manager->LineCenter = child("LineCenter", top);
  manager->LineCenter->setPosition({0, topY * 0.15f, 0});
  qv::GameObject* warning = qv::GameObject::create("EffectWarning", top);
  warning->setActive(false);
  manager->transformEffectWarning = &warning->transform();
  qv::GameObject* mask = qv::GameObject::create("FullMask", top);
  manager->spriteFullMask = mask->addComponent<qv::SpriteRenderer>();
  mask->setActive(false);
  manager->transformHandTutorial = qv::GameObject::create("HandTutorial", top);
  manager->transformHandTutorial->setActive(false);

  manager->PlayerController =
      qv::GameObject::create("PlayerHealth", top)->addComponent<PlayerController>();
  manager->numberImageTurn = qv::GameObject::create("TurnRemain", top)->addComponent<NumberImage>();
  for (int i = 0; i < 4; ++i)
    manager->numberImageTurn->rawImages.push_back(
        qv::GameObject::create("Digit" + std::to_string(i), &manager->numberImageTurn->transform())
            ->addComponent<qv::Image>());
  qv::GameObject* bossRemain = qv::GameObject::create("BossRemain", top);
  manager->imageBossRemain = qv::GameObject::create("ImageBossRemain", &bossRemain->transform())
                                 ->addComponent<qv::Image>();

  qv::Transform* panel = child("UserInfo", top);
  panel->setPosition({0, topY + 0.5f, 0});
  manager->transformUserInfo = panel;
  manager->textExpStorage = qv::GameObject::create("TextExp", panel)->addComponent<qv::Text>();
  manager->textGold = qv::GameObject::create("TextGold", panel)->addComponent<qv::Text>();
  manager->rawImageExpIcon = child("ExpIcon", panel);
  manager->rawImageExpIcon->setLocalPosition({-1.5f, 0, 0});
  manager->rawImageGoldIcon = child("GoldIcon", panel);
  manager->rawImageGoldIcon->setLocalPosition({1.5f, 0, 0});

  manager->popUp = PopUpEndGame::MakeInCode(top);
  manager->popUpEndGame = qv::ObjRef<qv::GameObject>(manager->popUp->gameObject());
  return manager;
}
