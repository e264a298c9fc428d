#pragma once

#include "engine/core/Singleton.h"

class ArenaController;
class CampaignController;
class MonstersController;

// Holds the home screen's three views and switches between them.
class MainViewController : public qv::Singleton<MainViewController> {
 public:
  MainViewController() { isDontDestroyOnLoad = false; }

  ArenaController* arenaController = nullptr;
  CampaignController* campaignController = nullptr;
  MonstersController* monstersController = nullptr;

  void ShowMonster();
  void ShowCampaign();
  void ShowArena();
  // The three views share one place on the main view, so the arena hides too.
  void hideAllMainView();

 protected:
  void awake() override;
};
