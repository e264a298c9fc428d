#include "game/screens/CampaignController.h"

#include "engine/core/GameObject.h"
#include "game/screens/HomeController.h"
#include "game/screens/MaskHandleEvent.h"
#include "game/screens/PopupNode.h"
#include "game/services/MainGameController.h"

void CampaignController::Show() {
  gameObject()->setActive(true);
}

void CampaignController::Hide() {
  gameObject()->setActive(false);
}

void CampaignController::HidePopupNode() {
  if (popupNode) {
    popupNode->IsClickPopup = false;
    popupNode->gameObject()->setActive(false);
  }
  if (auto* home = HomeController::Instance()) {
    if (home->MaskHandleEvent) home->MaskHandleEvent->HideMask(true);
  }
}

void CampaignController::ReloadCampaign() {
  if (objLockChapter) objLockChapter->setActive(maxPage < currentPage);
}

void CampaignController::HideLockChapter() {
  if (objLockChapter) objLockChapter->setActive(false);
}

bool CampaignController::CheckBlockClickByTutorial() const {
  qv::GameObject* tutorial = objTutorial.get();
  return tutorial && !tutorial->isDestroying();
}

void CampaignController::InitBlock(float, float) {}

void CampaignController::OnPlayGame(int32_t node, const std::vector<int32_t>& listNode,
                                    int32_t turnOfGame) {
  if (auto* main = MainGameController::Instance()) {
    main->CurrentNodeCampaign = node;
    main->CurrentListBoss = listNode;
    main->TurnOfGame = turnOfGame;
  }
  if (auto* home = HomeController::Instance()) home->PlayGame();
}
