/*
 * Scrolls a row of icons sideways by pointer and lets it coast after release. Pointer events go
 * through PointerDown, Drag and PointerUp, which share localPositionX and avgInertia; update
 * coasts only while isMouseUp is set, and lateUpdate writes the position to the content.
 */
#include "game/screens/ScrollerListMonster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

void ScrollerListMonster::InitScoller(int countMonster) {
  // 8 monsters give 900; 5 or fewer give 0, which pins the row in place.
  maxSize = static_cast<float>(std::max(0, countMonster - 5) * 300);
}

void ScrollerListMonster::onPointerDown(const qv::PointerEventData& data) {
  PointerDown(data.position.x, data.position.y);
}
void ScrollerListMonster::onPointerUp(const qv::PointerEventData&) {
  PointerUp();
}
void ScrollerListMonster::onDrag(const qv::PointerEventData& data) {
  Drag(data.position.x);
}
void ScrollerListMonster::onBeginDrag(const qv::PointerEventData& data) {
  // From where the finger went down, so the first step keeps the way it moved so far.
  PointerDown(data.pressPosition.x, data.pressPosition.y);
}
void ScrollerListMonster::onEndDrag(const qv::PointerEventData&) {
  PointerUp();
}

void ScrollerListMonster::PointerDown(float x, float y) {
  // A new press stops a row that is still coasting.
  avgInertia = 0;
  startPointerX = lastPointerX = x;
  startPointerY = lastPointerY = y;
  isMouseUp = false;
}

void ScrollerListMonster::PointerUp() {
  isMouseUp = true;
}

void ScrollerListMonster::Drag(float x) {
  // With the default factor 5, 10 pixels move the row by 50, while 20 pixels would give 100 and
  // are cut to 80.
  const float delta = std::clamp((x - lastPointerX) * offsetInertia, -80.0f, 80.0f);
  avgInertia = delta;
  lastPointerX = x;
  localPositionX = std::clamp(localPositionX + delta, -maxSize, 0.0f);
  placeContent();
}

void ScrollerListMonster::update() {
  if (std::fabs(avgInertia) > 0.01f && isMouseUp) {
    localPositionX = std::clamp(localPositionX + avgInertia, -maxSize, 0.0f);
    // The speed loses 65 per second and stops at 0 without changing sign.
    const float step = 65.0f * engine()->clock().deltaTime();
    avgInertia =
        avgInertia > 0 ? std::max(0.0f, avgInertia - step) : std::min(0.0f, avgInertia + step);
  }
}

void ScrollerListMonster::lateUpdate() {
  placeContent();
}

void ScrollerListMonster::placeContent() {
  localPositionY = 0;
  if (TransformContent) TransformContent->setLocalPosition({localPositionX, localPositionY, 0});
}
