#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"

namespace qv {
class Graphic;
}

// Squeezes a button's graphic while pressed and pops it on release.
class ButtonEffect : public qv::Component,
                     public qv::IPointerDownHandler,
                     public qv::IPointerUpHandler {
 public:
  qv::Graphic* uiGraphics = nullptr;
  qv::Vec2 defaultScale{1, 1};

  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;

 protected:
  void awake() override;
};
