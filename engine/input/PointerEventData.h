#pragma once

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"

namespace qv {

class GameObject;

// What a pointer handler is told. Positions are screen pixels (bottom-left origin, y up) and
// world units through the main camera.
struct PointerEventData {
  int pointerId = -1;  // -1 the mouse, 0, 1, ... fingers
  int button = 1;
  Vec2 position;       // screen
  Vec2 worldPosition;  // world, through the main camera
  Vec2 delta;          // screen movement since the last event of this pointer
  Vec2 pressPosition;  // screen, where the press began
  Vec2 pressWorldPosition;
  bool dragging = false;
  bool eligibleForClick = false;
  ObjRef<GameObject> pointerEnter;     // topmost object under the pointer
  ObjRef<GameObject> pointerPress;     // the object that took the press
  ObjRef<GameObject> pointerDrag;      // the object being dragged
  ObjRef<GameObject> rawPointerPress;  // what was under the pointer at the press
};

}  // namespace qv
