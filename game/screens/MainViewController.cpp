/*
 * Switches the home screen between its campaign, arena and roster views by hiding all three before
 * showing the chosen one. A null controller is skipped, so asking for its view leaves the screen
 * with none.
 */
#include "game/screens/MainViewController.h"

#include "game/screens/ArenaController.h"
#include "game/screens/CampaignController.h"
#include "game/screens/MonstersController.h"

void MainViewController::awake() {
  Singleton<MainViewController>::awake();
  ShowCampaign();
}

void MainViewController::hideAllMainView() {
  if (monstersController) monstersController->Hide();
  if (arenaController) arenaController->Hide();
  if (campaignController) {
    campaignController->Hide();
    campaignController->HidePopupNode();
    campaignController->HideLockChapter();
  }
}

void MainViewController::ShowMonster() {
  hideAllMainView();
  if (monstersController) monstersController->Show();
}

void MainViewController::ShowCampaign() {
  hideAllMainView();
  if (campaignController) {
    // Reloaded on every switch and before Show, so the view appears only once ReloadCampaign has
    // returned.
    campaignController->ReloadCampaign();
    campaignController->Show();
  }
}

void MainViewController::ShowArena() {
  hideAllMainView();
  if (arenaController) arenaController->Show();
}
