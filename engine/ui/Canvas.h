#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/Raycaster.h"

namespace qv {

class Renderer;
class RectTransform;

// A screen-space interface root. Its children are laid out in canvas units for the reference
// screen (1536 x 2248 by default), scaled to the output so that the reference width (or height,
// chosen per canvas) fills it, or (Expand) so that the whole reference fits inside the output.
// Drawn after the world, in sortingOrder, each in hierarchy order (later siblings on top); hit
// testing follows the same order.
class Canvas : public Component, public Raycaster {
 public:
  enum class Match { Width, Height, Expand };

  Vec2 referenceResolution{1536, 2248};
  Match match = Match::Width;
  int sortingOrder = 0;

  // Output pixels per canvas unit for an output of this size.
  float scaleFactor(int outputWidth, int outputHeight) const;
  // The canvas rectangle in canvas units (origin bottom-left).
  Rect canvasRect(int outputWidth, int outputHeight) const;

  struct Node {
    GameObject* object = nullptr;
    Rect rect;  // canvas space
    // Canvas units per unit of the element's own layout: the local scales of the object and
    // every parent, multiplied (what its contents, such as a text's glyphs, are drawn at).
    Vec2 scale{1, 1};
    float alpha = 1;
    bool blocksRaycasts = true;
    // Canvas-space area the RectMasks above it leave visible; none: unclipped.
    std::optional<Rect> clip;
  };
  // Every active object below the canvas in drawing order, with its laid-out rectangle.
  void layout(int outputWidth, int outputHeight, std::vector<Node>& out) const;

  void draw(Renderer& renderer);
  void raycast(Vec2 screenPosition, std::vector<RaycastResult>& out) override;

  // Draws every enabled canvas in sortingOrder; the app calls it after the world.
  static void renderAll(Renderer& renderer);
  static std::vector<Canvas*> all();
  // The output size hit testing uses (renderAll keeps it current; tests set it; until then the
  // main camera's).
  static void setScreenSize(int width, int height);
  static int screenWidth();
  static int screenHeight();

 protected:
  void onEnable() override;
  void onDisable() override;

 public:
  ~Canvas() override;
};

}  // namespace qv
