/*
 * Repeats an action while the button is held. Press and Release switch the holding flag and update
 * does the work, so the action runs in update rather than in the press itself.
 */
#include "game/screens/ButtonTransmissionExp.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "game/services/UserInfo.h"

void ButtonTransmissionExp::awake() {
  if (!tapArea) tapArea = gameObject()->getComponent<qv::Graphic>();
}

void ButtonTransmissionExp::InitHandle(std::function<void()> action,
                                       std::function<void()> actionUp) {
  HandleAction = std::move(action);
  HandleActionUp = std::move(actionUp);
}

void ButtonTransmissionExp::onPointerDown(const qv::PointerEventData&) {
  Press();
}

void ButtonTransmissionExp::onPointerUp(const qv::PointerEventData&) {
  Release();
}

void ButtonTransmissionExp::Press() {
  if (tapArea && !tapArea->raycastTarget) return;
  isHolding_ = true;
}

void ButtonTransmissionExp::Release() {
  // A release without an accepted press must not run HandleActionUp.
  if (!isHolding_) return;
  isHolding_ = false;
  tweenFocus.kill();
  tweenFocus = qv::tween::scale(transform(), qv::Vec3{1, 1, 1}, 0.1f);
  if (HandleActionUp) HandleActionUp();
}

void ButtonTransmissionExp::update() {
  if (!isHolding_) return;
  const float now = static_cast<float>(engine()->clock().time());
  // With frames of 0.02 seconds and allowSpeed 0.05 the action runs in every third frame, at 0.06.
  // recentTime outlives a release, so quick taps keep to the same pace.
  if (now - recentTime > allowSpeed && UserInfo::ExpStorage > 0) {
    if (HandleAction) HandleAction();
    recentTime = now;
    // Ends the tween still running, so that two do not pull at one scale.
    tweenFocus.kill();
    tweenFocus = qv::tween::scale(transform(), qv::Vec3{0.8f, 0.8f, 1}, 0.2f);
  }
}
