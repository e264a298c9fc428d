// The map's side of the node popup: the popup object fills itself from the node's record.
#include "game/screens/CampaignController.h"

void CampaignController::initPopup(int32_t node) {
  popupNodeFilled = node;
}

bool CampaignController::isClickPopup() const {
  return false;
}

void CampaignController::clearClickPopup() {}
