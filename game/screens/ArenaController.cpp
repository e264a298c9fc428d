#include "game/screens/ArenaController.h"

#include "engine/core/GameObject.h"

void ArenaController::Show() {
  gameObject()->setActive(true);
}

void ArenaController::Hide() {
  gameObject()->setActive(false);
}
