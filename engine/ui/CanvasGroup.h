#pragma once

#include "engine/core/Component.h"

namespace qv {

class GameObject;

// Opacity and input switches for a whole subtree of the interface. Groups multiply (alpha) and
// combine (interactable, blocksRaycasts) with the groups above them.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Product of the alphas of every enabled group on `object` and above it.
  static float effectiveAlpha(const GameObject* object);
  static bool effectiveInteractable(const GameObject* object);
  static bool effectiveBlocksRaycasts(const GameObject* object);
};

}  // namespace qv
