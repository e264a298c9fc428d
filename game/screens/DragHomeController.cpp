/*
 * Slides the home screen's main view sideways with the finger and, on release, hands the home
 * controller a page number. Each drag step stores its clamped shift in avgInertia, and the release
 * reads the last one as the swipe's direction.
 */
#include "game/screens/DragHomeController.h"

#include <algorithm>
#include <cmath>

#include "engine/input/PointerEventData.h"
#include "game/screens/HomeController.h"
#include "game/screens/MainViewController.h"

int32_t DragHomeController::PageForRelease(float localX, float inertia) {
  const float a = std::fabs(localX / kPageWidth);
  float f = a;
  // Keeps the part of a page; an exact page count from 1 up ends at 1, and the ceiling below
  // returns that same page.
  while (f > 1)
    f -= 1;
  // A leftward last step turns the page sooner: at 1.3 pages, negative inertia gives 2, otherwise
  // 1.
  const float threshold = inertia < 0 ? 0.2f : 0.8f;
  return static_cast<int32_t>(f < threshold ? std::floor(a) : std::ceil(a));
}

qv::Transform* DragHomeController::mainView() const {
  auto* home = HomeController::Instance();
  return home && home->mainViewController ? &home->mainViewController->transform() : nullptr;
}

void DragHomeController::start() {
  if (qv::Transform* view = mainView()) {
    const qv::Vec3 p = view->localPosition();
    localPosition = {p.x, p.y};
  }
}

void DragHomeController::FingerDown(qv::Vec2 pointer) {
  // Without this reset, a tap would be judged by the previous swipe's direction.
  avgInertia = 0;
  recentPointer = pointer;
  lastPointer = pointer;
}

void DragHomeController::FingerDrag(qv::Vec2 pointer) {
  avgInertia = std::clamp((pointer.x - lastPointer.x) * offsetInertia, -kMaxInertia, kMaxInertia);
  lastPointer.x = pointer.x;
  if (qv::Transform* view = mainView()) {
    qv::Vec3 p = view->localPosition();
    // The view's x runs from 0 down to kMinLocalX, so dragging left raises the page number.
    p.x = std::clamp(p.x + avgInertia, kMinLocalX, 0.0f);
    view->setLocalPosition(p);
  }
}

void DragHomeController::FingerUp() {
  qv::Transform* view = mainView();
  auto* home = HomeController::Instance();
  if (!view || !home) return;
  home->OnDragTab(PageForRelease(view->localPosition().x, avgInertia));
}

void DragHomeController::onPointerDown(const qv::PointerEventData& data) {
  FingerDown(data.position);
}

void DragHomeController::onDrag(const qv::PointerEventData& data) {
  FingerDrag(data.position);
}

void DragHomeController::onPointerUp(const qv::PointerEventData&) {
  FingerUp();
}
