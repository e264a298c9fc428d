#pragma once

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace qv {
class Transform;
}

// Horizontal scrolling of the roster's icon row, with inertia after the finger lifts.
class ScrollerListMonster : public qv::Component,
                            public qv::IPointerDownHandler,
                            public qv::IPointerUpHandler,
                            public qv::IBeginDragHandler,
                            public qv::IDragHandler,
                            public qv::IEndDragHandler {
 public:
  float startPointerX = 0, startPointerY = 0;
  float lastPointerX = 0, lastPointerY = 0;
  float offsetInertia = 5;
  float avgInertia = 0;
  float localPositionX = 0, localPositionY = 0;
  float maxSize = 2000;
  bool isMouseUp = true;
  qv::Transform* TransformContent = nullptr;

  // Five icons fit; each further one adds 300 of range.
  void InitScoller(int countMonster);

  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;
  void onDrag(const qv::PointerEventData& data) override;
  // A drag that began on an icon (its button takes the press) still moves the row.
  void onBeginDrag(const qv::PointerEventData& data) override;
  void onEndDrag(const qv::PointerEventData& data) override;
  // The same steps with a plain pointer x (screen pixels).
  void PointerDown(float x, float y);
  void PointerUp();
  void Drag(float x);

 protected:
  void update() override;
  void lateUpdate() override;

 private:
  void placeContent();
};
