/*
 * Matches the heading to the popup's result each frame and keeps the battle interface hidden until
 * the popup goes.
 */
#include "game/battle/EndGameHeading.h"

#include "engine/core/GameObject.h"
#include "game/battle/PopUpEndGame.h"

void EndGameHeading::update() {
  if (!popUp) return;
  if (win && win->activeSelf() != popUp->IsWin()) win->setActive(popUp->IsWin());
  if (lose && lose->activeSelf() == popUp->IsWin()) lose->setActive(!popUp->IsWin());
  if (qv::GameObject* ui = battleInterface.get(); ui && ui->activeSelf()) ui->setActive(false);
}

void EndGameHeading::onDisable() {
  // Skipped for an interface that is itself being destroyed.
  if (qv::GameObject* ui = battleInterface.get(); ui && !ui->isDestroying()) ui->setActive(true);
}
