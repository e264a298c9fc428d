#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace qv {

// One platform event, already translated from SDL by the app's event pump (or made by a test).
// Positions are screen coordinates: render-output pixels (high-DPI drawable pixels, not window
// points), origin at the bottom-left corner, y up, the same space as Camera::screenToWorld.
enum class InputEventType {
  Quit,         // the window was closed or the OS asked the app to quit
  Resize,       // the output changed size: width, height (pixels)
  FocusGained,  // the window got keyboard focus / the app came to the foreground
  FocusLost,    // the window lost focus / the app went to the background
  PointerDown,  // a mouse button or a finger went down at position
  PointerMove,  // a mouse or finger moved to position (delta since the last one)
  PointerUp,    // a mouse button or a finger was lifted at position
  Wheel,        // mouse wheel: wheel.x, wheel.y (positive y = away from the user)
  KeyDown,      // key (SDL_Keycode), scancode, mods (SDL_Keymod), repeat
  KeyUp,
  TextInput,    // text typed (UTF-8), delivered while SDL text input is started
  TextEditing,  // composition text of an input method: text, editStart, editLength
};

enum class PointerKind { Mouse, Touch };

struct InputEvent {
  // Mouse pointers use kMousePointer; fingers use their finger index 0, 1, ... in press order.
  static constexpr int kMousePointer = -1;

  InputEventType type = InputEventType::Quit;
  double time = 0;  // seconds since the app started, from SDL's event timestamp

  // Pointer events.
  PointerKind pointerKind = PointerKind::Mouse;
  int pointerId = kMousePointer;
  int button = 1;  // mouse button as SDL numbers it (1 left, 2 middle, 3 right); 1 for a finger
  Vec2 position;   // screen pixels, bottom-left origin, y up
  Vec2 delta;      // PointerMove: movement since the previous event of this pointer
  bool pressed = false;  // PointerMove: a button or the finger is down while moving

  // Resize.
  int width = 0, height = 0;

  // Wheel.
  Vec2 wheel;

  // Keys.
  int32_t key = 0;       // SDL_Keycode
  int32_t scancode = 0;  // SDL_Scancode
  uint16_t mods = 0;     // SDL_Keymod
  bool repeat = false;

  // Text.
  std::string text;
  int editStart = 0, editLength = 0;

  bool isPointer() const {
    return type == InputEventType::PointerDown || type == InputEventType::PointerMove ||
           type == InputEventType::PointerUp;
  }

  static InputEvent pointer(InputEventType type, Vec2 position, int pointerId = kMousePointer) {
    InputEvent e;
    e.type = type;
    e.position = position;
    e.pointerId = pointerId;
    e.pointerKind = pointerId == kMousePointer ? PointerKind::Mouse : PointerKind::Touch;
    e.pressed = type != InputEventType::PointerUp;
    return e;
  }
};

}  // namespace qv
