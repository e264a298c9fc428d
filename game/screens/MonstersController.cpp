#include "game/screens/MonstersController.h"

#include "engine/core/GameObject.h"

void MonstersController::Show() {
  gameObject()->setActive(true);
}

void MonstersController::Hide() {
  gameObject()->setActive(false);
}

void MonstersController::InitData() {
  isDataReady = true;
}

void MonstersController::InitLayout(qv::Transform*, qv::Vec3 vectorScale) {
  transform().setLocalScale(vectorScale);
}

void MonstersController::FocusMonster(int32_t monsterId) {
  focusedMonsterId = monsterId;
}
