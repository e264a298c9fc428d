/*
 * Moves a content rectangle behind a view by changing its anchoredPosition, from drags, timed
 * scrolls, inertia and an edge spring. A press stops all motion, a drag then places the content
 * directly, and lateUpdate measures the speed that carries on after release. While no drag is
 * active, lateUpdate either advances the timed scroll or applies inertia and edge correction.
 * Nearly everything rests on boundsOffset, the correction that brings the content back to the
 * view's edges, and every move ends in setContentPosition, which respects the enabled axes and
 * raises the change event.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace qv {

namespace {

// Speeds below this (canvas units a second) count as stopped.
constexpr float kRestSpeed = 1;

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  return getComponent<RectTransform>();
}

// An explicitly set content wins; otherwise it is the first child with a RectTransform, looked up
// on each call.
RectTransform* ScrollRect::contentRect() const {
  if (content) return content;
  for (int i = 0; i < gameObject()->childCount(); ++i) {
    if (auto* rt = gameObject()->child(i)->getComponent<RectTransform>()) return rt;
  }
  return nullptr;
}

Rect ScrollRect::viewBounds() const {
  RectTransform* v = viewRect();
  return v ? v->localRect() : Rect{};
}

Rect ScrollRect::contentBounds() const {
  RectTransform* c = contentRect();
  if (!c) return {};
  // Worked out from the current anchoredPosition, so moves earlier in this frame count.
  Rect r = c->rectIn(viewBounds());
  // localRect of the view includes the Transform's local position, so the content's must be added
  // for the two to be comparable.
  Vec3 lp = c->transform().localPosition();
  r.x += lp.x;
  r.y += lp.y;
  return r;
}

// Combines the nearest canvas's scale with the scaling between the view and that canvas. A canvas
// scale of 2 and a view shown at half size give 1 pixel per unit.
Vec2 ScrollRect::pixelsPerUnit() const {
  float canvasScale = 1;
  for (GameObject* g = gameObject(); g; g = g->parent()) {
    if (auto* canvas = g->getComponent<Canvas>()) {
      canvasScale = canvas->scaleFactor(Canvas::screenWidth(), Canvas::screenHeight());
      break;
    }
  }
  Vec2 scale{1, 1};
  if (RectTransform* v = viewRect()) {
    const Rect& local = v->localRect();
    const Rect& onCanvas = v->canvasRect();
    // A view with no size yet, as before the first layout pass, keeps a factor of 1 instead of
    // dividing by zero.
    if (local.w > 0 && onCanvas.w > 0) scale.x = onCanvas.w / local.w;
    if (local.h > 0 && onCanvas.h > 0) scale.y = onCanvas.h / local.h;
  }
  return {canvasScale * scale.x, canvasScale * scale.y};
}

// Returns what must be added after moving by `delta` to leave no gap at an edge. For a view from 0
// to 200 and content 500 wide, a left edge at 30 gives -30; at -320 the right edge is at 180,
// which gives 20.
Vec2 ScrollRect::boundsOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Rect v = viewBounds(), c = contentBounds();
  c.x += delta.x;
  c.y += delta.y;
  if (horizontal) {
    if (c.w <= v.w) {
      offset.x = v.x - c.x;  // smaller than the view: kept at its left edge
    } else if (c.x > v.x) {
      offset.x = v.x - c.x;
    } else if (c.x + c.w < v.x + v.w) {
      offset.x = (v.x + v.w) - (c.x + c.w);
    }
  }
  if (vertical) {
    // Tops are compared first because y points up and short content rests at the top.
    float vTop = v.y + v.h, cTop = c.y + c.h;
    if (c.h <= v.h) {
      offset.y = vTop - cTop;  // kept at its top edge
    } else if (cTop < vTop) {
      offset.y = vTop - cTop;
    } else if (c.y > v.y) {
      offset.y = v.y - c.y;
    }
  }
  return offset;
}

float ScrollRect::rubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  float s = std::abs(overStretch);
  // Grows ever more slowly and stays below viewSize: 100 past the edge of a 200 view gives about
  // 43. The sign follows overStretch.
  return (1 - 1 / (s * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.f : 1.f);
}

float ScrollRect::smoothDamp(float current, float target, float& speed, float smoothTime,
                             float dt) {
  // A critically damped spring towards target that never overshoots it.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // Polynomial approximation of exp(-x), cheap and stable for long frames.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step reached or passed the target, so the value lands on it and the speed is
  // dropped.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

// 0 means left or bottom edges aligned, 1 right or top. Content 500 wide at -150 in a 200 view at
// 0 gives 150 / 300 = 0.5. An axis whose content fits reports 0.
Vec2 ScrollRect::normalizedPosition() const {
  Rect v = viewBounds(), c = contentBounds();
  Vec2 n;
  if (c.w > v.w) n.x = (v.x - c.x) / (c.w - v.w);
  if (c.h > v.h) n.y = (v.y - c.y) / (c.h - v.h);
  return n;
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
  RectTransform* rt = contentRect();
  if (!rt) return;
  Rect v = viewBounds(), c = contentBounds();
  Vec2 pos = rt->anchoredPosition;
  // Shifts by the difference between wanted and current edge, which works for whatever anchors and
  // pivot the content has.
  if (c.w > v.w) pos.x += (v.x - n.x * (c.w - v.w)) - c.x;
  if (c.h > v.h) pos.y += (v.y - n.y * (c.h - v.h)) - c.y;
  velocity_ = {};
  setContentPosition(pos);
}

void ScrollRect::scrollTo(Vec2 normalized, float seconds) {
  velocity_ = {};
  if (seconds <= 0) {
    // A negative tweenTime_ means that no timed scroll is running.
    tweenTime_ = -1;
    setNormalizedPosition(normalized);
    return;
  }
  tweenFrom_ = normalizedPosition();
  tweenTo_ = normalized;
  tweenDuration_ = seconds;
  tweenTime_ = 0;
}

void ScrollRect::stopMovement() {
  velocity_ = {};
  springSpeed_ = {};
  tweenTime_ = -1;
}

void ScrollRect::setContentPosition(Vec2 anchored) {
  RectTransform* rt = contentRect();
  if (!rt) return;
  if (!horizontal) anchored.x = rt->anchoredPosition.x;
  if (!vertical) anchored.y = rt->anchoredPosition.y;
  // No event without a real move; otherwise lateUpdate would raise it every frame at rest.
  if (anchored.x == rt->anchoredPosition.x && anchored.y == rt->anchoredPosition.y) return;
  rt->anchoredPosition = anchored;
  onValueChanged_.invoke(normalizedPosition());
}

void ScrollRect::onInitializePotentialDrag(PointerEventData& data) {
  // Has to be read before stopMovement() clears it. A press that catches moving content only stops
  // it and does not click what lies beneath.
  bool moving = std::hypot(velocity_.x, velocity_.y) > stopClickSpeed || isScrollingTo();
  if (moving) data.eligibleForClick = false;
  stopMovement();
}

void ScrollRect::onBeginDrag(const PointerEventData& data) {
  RectTransform* rt = contentRect();
  if (!rt) return;
  stopMovement();
  dragging_ = true;
  // From the press, not from where the drag threshold was crossed: what was under the finger
  // stays under it.
  pointerStart_ = data.pressPosition;
  contentStart_ = rt->anchoredPosition;
}

void ScrollRect::onDrag(const PointerEventData& data) {
  RectTransform* rt = contentRect();
  if (!dragging_ || !rt) return;
  Vec2 ppu = pixelsPerUnit();
  // Computed from the start of the drag, not added up per event, so rounding and edge corrections
  // do not accumulate.
  Vec2 pos{contentStart_.x + (data.position.x - pointerStart_.x) / ppu.x,
           contentStart_.y + (data.position.y - pointerStart_.y) / ppu.y};
  Vec2 offset = boundsOffset(pos - rt->anchoredPosition);
  // First put at the edge; in elastic mode part of the overshoot is then given back. A finger 100
  // past the left edge of a 200 view has offset -100, so the content ends about 43 past it.
  pos = pos + offset;
  if (movementType == MovementType::Elastic) {
    // Past an edge the content follows the finger less and less.
    Rect v = viewBounds();
    if (offset.x != 0) pos.x -= rubberDelta(offset.x, v.w);
    if (offset.y != 0) pos.y -= rubberDelta(offset.y, v.h);
  }
  setContentPosition(pos);
}

void ScrollRect::onEndDrag(const PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::onDisable() {
  dragging_ = false;
  hasPrevious_ = false;
  stopMovement();
}

void ScrollRect::lateUpdate() {
  RectTransform* rt = contentRect();
  // Unscaled time keeps lists moving while game time is slowed or paused.
  float dt = Time::unscaledDeltaTime();
  if (!rt || dt <= 0) return;
  if (tweenTime_ >= 0) {
    tweenTime_ += dt;
    float t = std::min(1.f, tweenTime_ / tweenDuration_);
    float e = easeValue(Ease::OutQuad, t);
    Vec2 n{tweenFrom_.x + (tweenTo_.x - tweenFrom_.x) * e,
           tweenFrom_.y + (tweenTo_.y - tweenFrom_.y) * e};
    // Cleared before the move, so a listener that starts another scrollTo from the change event is
    // not cancelled.
    if (t >= 1) tweenTime_ = -1;
    setNormalizedPosition(n);
  } else if (!dragging_) {
    Vec2 pos = rt->anchoredPosition;
    Vec2 offset = boundsOffset();
    float* p[2] = {&pos.x, &pos.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    const float off[2] = {offset.x, offset.y};
    const bool on[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
      if (!on[axis]) {
        *vel[axis] = 0;
        continue;
      }
      // Past an edge the spring takes over with the current velocity, so a fling runs on a little
      // before it returns.
      if (movementType == MovementType::Elastic && off[axis] != 0) {
        *p[axis] = smoothDamp(*p[axis], *p[axis] + off[axis], *vel[axis], elasticity, dt);
        if (std::abs(*vel[axis]) < kRestSpeed) *vel[axis] = 0;
      } else if (inertia) {
        *vel[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(*vel[axis]) < kRestSpeed) *vel[axis] = 0;
        *p[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Tests the position about to be set, so clamped content is not shown outside its bounds,
      // and an axis that hits an edge loses its speed.
      Vec2 clamp = boundsOffset(pos - rt->anchoredPosition);
      pos = pos + clamp;
      if (clamp.x != 0) velocity_.x = 0;
      if (clamp.y != 0) velocity_.y = 0;
    }
    setContentPosition(pos);
  }
  Vec2 now = rt->anchoredPosition;
  if (dragging_ && inertia && hasPrevious_) {
    // The release speed: the finger's recent speed, smoothed over a few frames.
    Vec2 measured = (now - previousPosition_) / dt;
    // Moves a share of the way to the new measurement: a fifth at dt 0.02, all of it from 0.1 up.
    float k = std::min(1.f, dt * 10);
    velocity_ = velocity_ + (measured - velocity_) * k;
  }
  // Recorded on idle frames too, so the first frame of a drag has a recent position to measure
  // from.
  previousPosition_ = now;
  hasPrevious_ = true;
}

}  // namespace qv
