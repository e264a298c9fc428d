#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/input/PointerHandlers.h"

// Slides the home screen's main view between tab pages with a finger.
class DragHomeController : public qv::Singleton<DragHomeController>,
                           public qv::IPointerDownHandler,
                           public qv::IDragHandler,
                           public qv::IPointerUpHandler {
 public:
  DragHomeController() { isDontDestroyOnLoad = false; }

  static constexpr float kPageWidth = 1536.0f;
  static constexpr float kMinLocalX = -4 * kPageWidth;
  static constexpr float kMaxInertia = 150.0f;

  qv::Vec2 recentPointer{0, 0};
  qv::Vec2 lastPointer{0, 0};
  float offsetInertia = 5;
  float avgInertia = 0;
  qv::Vec2 localPosition{0, 0};

  // The page a swipe ends on for the main view's local x and the last drag step's direction.
  static int32_t PageForRelease(float localX, float avgInertia);

  void FingerDown(qv::Vec2 pointer);
  void FingerDrag(qv::Vec2 pointer);
  void FingerUp();

  void onPointerDown(const qv::PointerEventData& data) override;
  void onDrag(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;

 protected:
  void start() override;

 private:
  qv::Transform* mainView() const;
};
