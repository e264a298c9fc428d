#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {

class Renderer;

// How an interface element is drawn this frame: canvas units to output pixels.
struct UiDrawContext {
  Renderer* renderer = nullptr;
  float scale = 1;         // output pixels per canvas unit
  float outputHeight = 0;  // for flipping y (output space is y down)
  float alpha = 1;         // canvas groups above the element
  // The element's scale from its own and its parents' transforms (canvas units per unit of its
  // own layout): `rect` already has it; contents sized in canvas units (a text's font size)
  // multiply by it.
  Vec2 elementScale{1, 1};
  // Canvas point (y up) to output pixel (y down).
  Vec2 toOutput(Vec2 canvas) const { return {canvas.x * scale, outputHeight - canvas.y * scale}; }
};

// Something the canvas draws inside its object's RectTransform: tint colour, and whether it
// catches the pointer.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // Draws into `rect` (canvas space).
  virtual void draw(const UiDrawContext& ctx, const Rect& rect) = 0;

 protected:
  void awake() override;  // makes sure the object has a RectTransform
  Color tinted(const UiDrawContext& ctx) const {
    return {color.r, color.g, color.b, color.a * ctx.alpha};
  }
};

}  // namespace qv
