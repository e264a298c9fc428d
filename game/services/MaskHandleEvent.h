#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace qv {
class SpriteRenderer;
}

// A full-width tap catcher behind a popup: a press on it closes that popup. The mask's sprite
// carries the collider; the sprite's object is what shows and hides.
class MaskHandleEvent : public qv::Component, public qv::IPointerDownHandler {
 public:
  void ShowMask(std::function<void()> callback);
  void HideMask(bool forceHide);
  // Sizes the mask for a map of height `sizeY` (world units).
  void InitMask(float sizeY);

  void onPointerDown(const qv::PointerEventData& data) override;

  std::function<void()> HandleEventCallback;
  qv::SpriteRenderer* SpriteMask = nullptr;
};
