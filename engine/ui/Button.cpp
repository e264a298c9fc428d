/*
 * Turns pointer events into a pressed look and a click. The handlers keep held_ and inside_ up to
 * date and send look changes through setPressedLook, which saves the rest scale or sprite when the
 * look goes on and restores it when it goes off. Switching interactability off or disabling the
 * component also drops the look.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace qv {

bool Button::isInteractable() const {
  return interactable_ && CanvasGroup::effectiveInteractable(gameObject());
}

void Button::setInteractable(bool on) {
  interactable_ = on;
  if (!on) setPressedLook(false);
}

void Button::setPressedLook(bool pressed) {
  // A repeated press must stop here: saving again would take the shrunken scale as the rest scale,
  // so 1 would become 0.9, then 0.81.
  if (pressed == pressedLook_) return;
  pressedLook_ = pressed;
  if (transition == Transition::Scale) {
    if (pressed) {
      restScale_ = transform().localScale();
      transform().setLocalScale(restScale_ * pressScale);
    } else {
      transform().setLocalScale(restScale_);
    }
  } else if (transition == Transition::SpriteSwap) {
    Image* image = targetImage ? targetImage : getComponent<Image>();
    if (!image) return;
    if (pressed) {
      restSprite_ = image->sprite;
      if (pressedSprite) image->sprite = pressedSprite;
    } else {
      image->sprite = restSprite_;
    }
  }
}

void Button::cancelPress() {
  held_ = false;
  setPressedLook(false);
}

void Button::onPointerDown(const PointerEventData&) {
  held_ = true;
  inside_ = true;
  if (isInteractable()) setPressedLook(true);
}

void Button::onPointerUp(const PointerEventData&) {
  held_ = false;
  setPressedLook(false);
}

void Button::onPointerClick(const PointerEventData&) {
  if (isInteractable()) onClick_.invoke();
}

void Button::onPointerEnter(const PointerEventData&) {
  inside_ = true;
  // Dragging out and back in while still held brings the look back without a new press.
  if (held_ && isInteractable()) setPressedLook(true);
}

void Button::onPointerExit(const PointerEventData&) {
  inside_ = false;
  setPressedLook(false);
}

void Button::onDisable() {
  held_ = false;
  setPressedLook(false);
}

}  // namespace qv
