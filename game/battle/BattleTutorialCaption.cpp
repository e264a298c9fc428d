/*
 * Shows the tutorial step's line on its plate while the hand is visible, polling the battle
 * manager each frame.
 */
#include "game/battle/BattleTutorialCaption.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/battle/GameManager.h"
#include "game/services/GameTexts.h"

const char* BattleTutorialCaption::KeyOfStep(int step) {
  switch (step) {
    case 1:
      return "tutorial_battle_link";
    case 2:
      return "tutorial_battle_long";
    default:
      return "";
  }
}

void BattleTutorialCaption::update() {
  if (!plate || !text) return;
  const GameManager* m = manager.get();
  const bool handShown = m && m->transformHandTutorial && m->transformHandTutorial->activeSelf();
  const int step = handShown ? m->stepTutorial : 0;
  if (step != shownStep_) {
    shownStep_ = step;
    text->setText(*KeyOfStep(step) ? GameTexts::Get(KeyOfStep(step)) : std::string());
  }
  // An empty text hides the plate too, so a step whose line has no words does not show a bare
  // plate.
  const bool shown = step > 0 && !text->text().empty();
  if (plate->activeSelf() != shown) plate->setActive(shown);
}
