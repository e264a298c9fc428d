#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace qv {

class Canvas;
class RectTransform;

// A scrolling view: dragging anywhere on it (on its own graphic, or on any child that the pointer
// hits) moves `content`, a child of the viewport, horizontally and/or vertically. On release the
// content keeps its speed and slows down (inertia); past an edge it either springs back
// (Elastic), stops at the edge (Clamped) or goes on (Unrestricted). A press while the content
// still moves stops it, and that press is not a click on the item below.
//
// The viewport is this object's rectangle; the content defaults to the first child with a
// RectTransform, and it is moved through its anchoredPosition. Times run on unscaled time, so
// a paused game still scrolls.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  RectTransform* content = nullptr;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring back takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  // A press stops content faster than this (canvas units a second) and is not a click then.
  float stopClickSpeed = 100;

  // 0 at the left / bottom end, 1 at the right / top end, per axis; 0 on an axis where the
  // content is not larger than the viewport.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  // Moves there over `seconds` (eased out); 0 jumps. A press cancels it.
  void scrollTo(Vec2 normalized, float seconds = 0);
  bool isScrollingTo() const { return tweenTime_ >= 0; }

  // Canvas units a second.
  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  void stopMovement();
  bool isDragging() const { return dragging_; }

  // Called with the normalized position whenever the content moved.
  UiEvent<Vec2>& onValueChanged() { return onValueChanged_; }

  void onInitializePotentialDrag(PointerEventData& data) override;
  void onBeginDrag(const PointerEventData& data) override;
  void onDrag(const PointerEventData& data) override;
  void onEndDrag(const PointerEventData& data) override;

  // How far the content must move (its layout space) to sit inside its bounds; zero when it
  // does.
  Vec2 boundsOffset(Vec2 delta = {}) const;

 protected:
  void lateUpdate() override;
  void onDisable() override;

 private:
  RectTransform* contentRect() const;
  RectTransform* viewRect() const;
  // Viewport and content in the viewport's layout space (from the last layout pass).
  Rect viewBounds() const;
  Rect contentBounds() const;
  // Screen pixels per content unit, per axis.
  Vec2 pixelsPerUnit() const;
  void setContentPosition(Vec2 anchored);
  static float rubberDelta(float overStretch, float viewSize);
  static float smoothDamp(float current, float target, float& speed, float smoothTime, float dt);

  UiEvent<Vec2> onValueChanged_;
  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 previousPosition_;
  bool hasPrevious_ = false;
  Vec2 springSpeed_;
  // scrollTo
  float tweenTime_ = -1, tweenDuration_ = 0;
  Vec2 tweenFrom_, tweenTo_;
};

}  // namespace qv
