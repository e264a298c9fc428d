/*
 * Switches the boss's HP number on and off each frame and rewrites it when the value has changed.
 */
#include "game/battle/BossHpText.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/TargetPoint.h"

bool BossHpText::Shown(const TargetPoint& gauge) {
  const bool previewing = gauge.txtHitPoint && gauge.txtHitPoint->gameObject()->activeSelf();
  return gauge.GetHp() > 0 && !previewing;
}

void BossHpText::lateUpdate() {
  if (!text) return;
  const bool shown = targetPoint && Shown(*targetPoint);
  qv::GameObject* go = text->gameObject();
  if (go->activeSelf() != shown) go->setActive(shown);
  // shownHp_ is kept while hidden, so reappearing with unchanged HP needs no rewrite.
  if (!shown || targetPoint->GetHp() == shownHp_) return;
  shownHp_ = targetPoint->GetHp();
  text->setText(std::to_string(shownHp_));
}
