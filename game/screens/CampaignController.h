#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ObjRef.h"
#include "engine/core/Singleton.h"

class PopupNode;

// The campaign map view of the home screen. This holds what the home screen and the node popup
// use; the map itself (pages, node plates, dragging) is built on top of it.
class CampaignController : public qv::Singleton<CampaignController> {
 public:
  CampaignController() { isDontDestroyOnLoad = false; }

  PopupNode* popupNode = nullptr;
  // The locked-chapter badge.
  qv::GameObject* objLockChapter = nullptr;
  // The tutorial overlay of a new player, while it exists.
  qv::ObjRef<qv::GameObject> objTutorial;
  int32_t maxPage = 0;
  int32_t currentPage = 0;

  void Show();
  void Hide();
  // Closes the node popup and the home screen's event mask without running the mask's callback.
  void HidePopupNode();
  // The locked-chapter badge shows when the player has not reached the page being looked at.
  void ReloadCampaign();
  void HideLockChapter();
  bool CheckBlockClickByTutorial() const;
  void InitBlock(float posY, float scale);
  // Keeps the battle's node, bosses and turn limit on the start-up controller and starts it.
  void OnPlayGame(int32_t node, const std::vector<int32_t>& listNode, int32_t turnOfGame);
};
