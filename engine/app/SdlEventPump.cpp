/*
 * Drains SDL's event queue and turns each event it handles into an InputEvent pushed onto the
 * shared queue, while window, focus, pause and quit changes are also gathered in the Result handed
 * back to the caller. Positions go through one of two conversions, window points for the mouse and
 * 0..1 fractions for fingers, and both depend on the sizes last given to setGeometry, so that has
 * to be called before positions mean pixels. Between events the pump remembers the last mouse
 * position and which finger holds which pointer id.
 */
#include "engine/app/SdlEventPump.h"

namespace qv {

// Each pair is taken only when both of its values are positive; otherwise the previous pair stays.
// The sizes start at 1, so windowToScreen never divides by zero, even while a window reports no
// area.
void SdlEventPump::setGeometry(int windowWidth, int windowHeight, int outputWidth,
                               int outputHeight) {
  if (windowWidth > 0 && windowHeight > 0) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
  }
  if (outputWidth > 0 && outputHeight > 0) {
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
  }
}

// Scales points to pixels, then flips y because SDL counts down from the top. With an 800x600
// window and a 1600x1200 output, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 SdlEventPump::windowToScreen(float x, float y) const {
  float sx = float(outputWidth_) / float(windowWidth_);
  float sy = float(outputHeight_) / float(windowHeight_);
  return {x * sx, float(outputHeight_) - y * sy};
}

// Finger coordinates are fractions of the window, so the window size is not needed: on a 1600x1200
// output, (0.5, 0.25) becomes (800, 900).
Vec2 SdlEventPump::normalizedToScreen(float x, float y) const {
  return {x * float(outputWidth_), (1.f - y) * float(outputHeight_)};
}

// Looks for a slot already held by this finger first, so a known finger keeps its index. A new one
// takes the lowest free slot: with fingers 0 and 1 down, lifting 0 and pressing another finger
// gives 0 again. Without allocate an unknown finger yields -1.
int SdlEventPump::fingerIndex(SDL_FingerID id, bool allocate) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == id) return int(i);
  if (!allocate) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (!fingerUsed_[i]) {
      fingers_[i] = id;
      fingerUsed_[i] = true;
      return int(i);
    }
  }
  fingers_.push_back(id);
  fingerUsed_.push_back(true);
  return int(fingers_.size()) - 1;
}

SdlEventPump::Result SdlEventPump::pump() {
  Result result;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    translate(e, result);
  return result;
}

void SdlEventPump::translate(const SDL_Event& e, Result& result) {
  InputEvent out;
  // SDL timestamps are in milliseconds; InputEvent time is in seconds.
  out.time = double(e.common.timestamp) / 1000.0;
  // Pushes out as it stands at the call, so every field has to be filled in before emit runs.
  auto emit = [&](InputEventType type) {
    out.type = type;
    queue_.push(out);
  };
  switch (e.type) {
    case SDL_QUIT:
      result.quit = true;
      emit(InputEventType::Quit);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // The queue only learns of the lost focus; the pause itself reaches the caller through the
      // Result.
      result.pause = 1;
      result.focus = -1;
      emit(InputEventType::FocusLost);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      result.pause = -1;
      result.focus = 1;
      emit(InputEventType::FocusGained);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The runner knows the new drawable size and sends the Resize event itself.
          result.resized = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          result.focus = 1;
          emit(InputEventType::FocusGained);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // A minimised window is the desktop's background (the focus usually goes with it).
          result.focus = -1;
          emit(InputEventType::FocusLost);
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also sends the finger events for this touch, so keeping its mouse copy would report
      // one press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      out.pointerKind = PointerKind::Mouse;
      out.pointerId = InputEvent::kMousePointer;
      out.button = e.button.button;
      out.position = windowToScreen(float(e.button.x), float(e.button.y));
      out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      lastMouse_ = out.position;
      emit(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      out.pointerKind = PointerKind::Mouse;
      out.pointerId = InputEvent::kMousePointer;
      out.position = windowToScreen(float(e.motion.x), float(e.motion.y));
      // Needs the previous position, so lastMouse_ may be updated only after this.
      out.delta = out.position - lastMouse_;
      out.pressed = e.motion.state != 0;
      // One button is reported even when several are held: left wins over middle, middle over
      // right, and 0 means none.
      out.button = (e.motion.state & SDL_BUTTON_LMASK)   ? 1
                   : (e.motion.state & SDL_BUTTON_MMASK) ? 2
                   : (e.motion.state & SDL_BUTTON_RMASK) ? 3
                                                         : 0;
      lastMouse_ = out.position;
      emit(InputEventType::PointerMove);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      out.wheel = {e.wheel.preciseX, e.wheel.preciseY};
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) out.wheel = -out.wheel;
      // The wheel event is placed where the mouse was last seen by a button or motion event.
      out.position = lastMouse_;
      emit(InputEventType::Wheel);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      int id = fingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;  // motion or lift of a finger we never saw go down
      out.pointerKind = PointerKind::Touch;
      out.pointerId = id;
      out.button = 1;
      out.position = normalizedToScreen(e.tfinger.x, e.tfinger.y);
      // A movement is only scaled, with y negated for the upward axis; the height offset used for
      // positions would be wrong here.
      out.delta = {e.tfinger.dx * float(outputWidth_), -e.tfinger.dy * float(outputHeight_)};
      out.pressed = e.type != SDL_FINGERUP;
      // Frees the slot for the next press. The lift event still carries the right id, since
      // out.pointerId was set above.
      if (e.type == SDL_FINGERUP) fingerUsed_[size_t(id)] = false;
      emit(e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
           : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                    : InputEventType::PointerMove);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.key = e.key.keysym.sym;
      out.scancode = e.key.keysym.scancode;
      out.mods = e.key.keysym.mod;
      out.repeat = e.key.repeat != 0;
      emit(e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp);
      break;
    case SDL_TEXTINPUT:
      out.text = e.text.text;
      emit(InputEventType::TextInput);
      break;
    case SDL_TEXTEDITING:
      out.text = e.edit.text;
      out.editStart = e.edit.start;
      out.editLength = e.edit.length;
      emit(InputEventType::TextEditing);
      break;
    default:
      break;
  }
}

}  // namespace qv
