#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"
#include "engine/tween/TweenHandle.h"

namespace qv {
class Graphic;
}

// The hold-to-transfer button: while held it runs its action at most once per `allowSpeed`
// seconds of game time (tested once a frame), as long as the storage holds experience.
class ButtonTransmissionExp : public qv::Component,
                              public qv::IPointerDownHandler,
                              public qv::IPointerUpHandler {
 public:
  std::function<void()> HandleAction;
  std::function<void()> HandleActionUp;
  float recentTime = 0;
  float allowSpeed = 0.05f;
  qv::TweenHandle tweenFocus;
  // The tap area; presses are ignored while it does not take the pointer.
  qv::Graphic* tapArea = nullptr;

  void InitHandle(std::function<void()> action, std::function<void()> actionUp);
  bool IsHolding() const { return isHolding_; }

  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;
  void Press();
  void Release();

 protected:
  void awake() override;
  void update() override;

 private:
  bool isHolding_ = false;
};
