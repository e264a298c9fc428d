// The map's side of the node popup: the popup object fills itself from the node's record.
#include "game/screens/CampaignController.h"
#include "game/screens/PopupNode.h"

void CampaignController::initPopup(int32_t node) {
  popupNodeFilled = node;
  if (popupNode) popupNode->InitPopup(node);
}

bool CampaignController::isClickPopup() const {
  return popupNode && popupNode->IsClickPopup;
}

void CampaignController::clearClickPopup() {
  if (popupNode) popupNode->IsClickPopup = false;
}
