#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiEvent.h"

namespace qv {

class Image;

// A pressable interface element. While pressed it shrinks (Scale) or shows another sprite on its
// image (SpriteSwap); a click calls onClick. Not interactable (itself or through a canvas
// group above it): no press look and no click.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
 public:
  enum class Transition { None, Scale, SpriteSwap };

  Transition transition = Transition::Scale;
  float pressScale = 0.9f;
  std::shared_ptr<Sprite> pressedSprite;
  Image* targetImage = nullptr;  // SpriteSwap; default: the Image on the same object

  UiEvent<>& onClick() { return onClick_; }
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Own flag and every canvas group above.
  bool isInteractable() const;
  bool isPressedLook() const { return pressedLook_; }
  // The gesture became something else (a scroll): back to the rest look until the next press.
  void cancelPress();

  void onPointerDown(const PointerEventData& data) override;
  void onPointerUp(const PointerEventData& data) override;
  void onPointerClick(const PointerEventData& data) override;
  void onPointerEnter(const PointerEventData& data) override;
  void onPointerExit(const PointerEventData& data) override;

 protected:
  void onDisable() override;

 private:
  void setPressedLook(bool pressed);

  UiEvent<> onClick_;
  bool interactable_ = true;
  bool held_ = false;    // a press began here and has not been released
  bool inside_ = false;  // the pointer is over the button
  bool pressedLook_ = false;
  Vec3 restScale_{1, 1, 1};
  std::shared_ptr<Sprite> restSprite_;
};

}  // namespace qv
