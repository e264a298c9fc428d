#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"

// The monster roster view of the home screen. This holds what the home screen calls; the roster
// itself (icons, abilities, experience, upgrade) is built on top of it.
class MonstersController : public qv::Singleton<MonstersController> {
 public:
  MonstersController() { isDontDestroyOnLoad = false; }

  // The monster selected by the last FocusMonster (0 = none).
  int32_t focusedMonsterId = 0;
  bool isDataReady = false;

  void Show();
  void Hide();
  void InitData();
  void InitLayout(qv::Transform* dockCampaign, qv::Vec3 vectorScale);
  void FocusMonster(int32_t monsterId);
};
