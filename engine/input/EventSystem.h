#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/app/InputEvent.h"
#include "engine/core/ObjRef.h"
#include "engine/input/PointerEventData.h"
#include "engine/input/Raycaster.h"

namespace qv {

class Engine;
class GameObject;

// Turns pointer events into press, enter, exit, drag, release and click on the topmost object
// under each pointer: interface canvases first, then world colliders by sorting layer and order.
// The release goes to the object that took the press; a press and release over the same object,
// without the pointer moving further than dragThreshold in between, is a click. Keys and typed
// text go to the selected object (an input field). Focus changes go to Platform::current().
class EventSystem {
 public:
  EventSystem();
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // Feeds the engine's input step from InputQueue::main() every frame.
  void attach(Engine& engine);
  void detach();

  // Handles one event (the app's pump and the tests use the same path).
  void process(const InputEvent& event);

  // Screen pixels a press may move and still click (and before a drag begins).
  float dragThreshold() const { return dragThreshold_; }
  void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // What is under a screen point, topmost first.
  std::vector<RaycastResult> raycastAll(Vec2 screenPosition) const;
  GameObject* topmostAt(Vec2 screenPosition) const;

  // Keyboard focus.
  GameObject* selected() const { return selected_.get(); }
  void setSelected(GameObject* object);

  // True while any pointer is over an interface object (the game ignores world input then).
  bool isPointerOverInterface(int pointerId = InputEvent::kMousePointer) const;

  static void registerRaycaster(Raycaster* raycaster);
  static void unregisterRaycaster(Raycaster* raycaster);
  // The newest event system alive, or null.
  static EventSystem* current();

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    bool overInterface = false;
  };

  void pointerDown(PointerState& s, const InputEvent& e);
  void pointerMove(PointerState& s, const InputEvent& e);
  void pointerUp(PointerState& s, const InputEvent& e);
  void updateHover(PointerState& s, GameObject* hit);
  void fill(PointerState& s, const InputEvent& e);

  std::map<int, PointerState> pointers_;
  float dragThreshold_ = 10;
  ObjRef<GameObject> selected_;
  Engine* engine_ = nullptr;
  int hookId_ = -1;
  EventSystem* previous_ = nullptr;
};

}  // namespace qv
