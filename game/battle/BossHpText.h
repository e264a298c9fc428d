#pragma once

#include "engine/core/Component.h"

namespace qv {
class TextMesh;
}  // namespace qv
class TargetPoint;

// The boss's remaining HP over its gauge while no damage is previewed: the gauge's own hit text
// shows "damage/HP" during a link and a hit and is hidden otherwise, so this text takes its
// place in between. Put it on the gauge's object (it runs while the gauge shows).
class BossHpText : public qv::Component {
 public:
  TargetPoint* targetPoint = nullptr;
  qv::TextMesh* text = nullptr;

  // What the text shows for a gauge: the HP, or nothing (the hit text shows, or the boss is
  // dead).
  static bool Shown(const TargetPoint& gauge);

 protected:
  void lateUpdate() override;

 private:
  int shownHp_ = -1;
};
