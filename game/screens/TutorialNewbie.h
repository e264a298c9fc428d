#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace qv {
class GameObject;
class Transform;
}  // namespace qv

// The first-node walk-through: a dark overlay with a cut-out over the first boss and a pointing
// hand; after the first tap the cut-out moves to the popup's play button.
class TutorialNewbie : public qv::Component {
 public:
  qv::Transform* TransformHand = nullptr;
  qv::GameObject* SpriteMaskBoss = nullptr;
  qv::GameObject* SpriteMaskButton = nullptr;
  int32_t StepTutorialNewbie = 0;
  // A hand of the popup's own, shown over its play button (the overlay draws under the
  // interface, so its own hand is hidden by the popup).
  static constexpr const char* kPopupHandName = "TutorialHand";

  // Builds an overlay object with its hand and two cut-outs at the scene root.
  static TutorialNewbie* CreateDefault();

  void start() override;
  void CheckMaskButton(qv::GameObject* popupNode);
  // Back to the first step when the popup closes without a battle: the boss's cut-out and the
  // hand on the node again (the map places them), the popup's hand hidden.
  void BackToNode(qv::GameObject* popupNode);
};
