/*
 * Turns typed text, keys and focus changes into edits of one TextEditBuffer, which holds the text,
 * and copies the result into the Text that shows it. Focus normally comes from the event system,
 * whose select and deselect calls begin and end an edit; input outside an edit is ignored. User
 * edits go through changed(), which redraws before telling listeners, while setText only redraws.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Text.h"

namespace qv {

namespace {
// Built on first use, so the static clipboard functions share it whatever the order of static
// initialization.
std::string& localClipboard() {
  static std::string text;
  return text;
}
}  // namespace

void InputField::setClipboard(const std::string& text) {
  // Kept even while SDL runs, because clipboard() falls back to it when SDL reports no text.
  localClipboard() = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string InputField::clipboard() {
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    // SDL gives the caller this string to free, so it is copied first.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  return localClipboard();
}

void InputField::setText(const std::string& text) {
  buffer_.setTextWithoutFilter(text);
  refresh();
}

void InputField::activateInputField() {
  if (EventSystem* es = EventSystem::current()) {
    es->setSelected(gameObject());
  } else {
    // With no event system nothing else would call onSelect, so the field focuses itself.
    onSelect();
  }
}

void InputField::deactivateInputField() {
  EventSystem* es = EventSystem::current();
  if (es && es->selected() == gameObject()) {
    es->setSelected(nullptr);
  } else {
    endEdit();
  }
}

void InputField::onSelect() {
  // Selecting a field that is already focused must not throw the caret to the end.
  if (focused_) return;
  focused_ = true;
  buffer_.moveEnd(false);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
  refresh();
}

void InputField::onDeselect() {
  endEdit();
}

void InputField::endEdit() {
  // Only a field that was being edited ends an edit, so the event fires once per edit.
  if (!focused_) return;
  // Cleared before refresh() so that the caret is removed, and before the event so that a listener
  // which deactivates the field cannot end the same edit twice.
  focused_ = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  refresh();
  onEndEdit_.invoke(buffer_.text());
}

void InputField::onPointerDown(const PointerEventData&) {}

void InputField::changed() {
  refresh();
  onValueChanged_.invoke(buffer_.text());
}

void InputField::onTextInput(const char* text) {
  if (!focused_ || !text) return;
  if (buffer_.insert(text)) changed();
}

void InputField::onKeyDown(int key, unsigned mods) {
  if (!focused_) return;
  const bool shift = (mods & KMOD_SHIFT) != 0;
  // KMOD_GUI makes the Command key on macOS work like Ctrl.
  const bool ctrl = (mods & (KMOD_CTRL | KMOD_GUI)) != 0;
  switch (key) {
    case SDLK_BACKSPACE:
      if (buffer_.backspace()) changed();
      return;
    case SDLK_DELETE:
      if (buffer_.deleteForward()) changed();
      return;
    case SDLK_LEFT:
      buffer_.moveLeft(shift);
      break;
    case SDLK_RIGHT:
      buffer_.moveRight(shift);
      break;
    case SDLK_HOME:
      buffer_.moveHome(shift);
      break;
    case SDLK_END:
      buffer_.moveEnd(shift);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
      deactivateInputField();
      return;
    case SDLK_TAB:
      onTab_.invoke(shift);
      return;
    case SDLK_a:
      if (ctrl) buffer_.selectAll();
      break;
    case SDLK_c:
      if (ctrl && buffer_.hasSelection()) setClipboard(buffer_.selectedText());
      break;
    case SDLK_x:
      if (ctrl && buffer_.hasSelection()) {
        setClipboard(buffer_.selectedText());
        if (buffer_.backspace()) changed();
        return;
      }
      break;
    case SDLK_v:
      if (ctrl && buffer_.insert(clipboard())) {
        changed();
        return;
      }
      break;
    default:
      break;
  }
  // Reached by caret moves, selection and copying; edits have returned by now, since changed()
  // already refreshes.
  refresh();
}

void InputField::refresh() {
  if (textComponent) {
    textComponent->richText = false;
    textComponent->setText(buffer_.text());
    if (focused_) {
      textComponent->setCaretDisplay(buffer_.caret(), buffer_.selectionStart(),
                                     buffer_.selectionEnd(), caretColor);
    } else {
      textComponent->clearCaretDisplay();
    }
  }
  if (placeholder) placeholder->gameObject()->setActive(buffer_.text().empty() && !focused_);
}

void InputField::lateUpdate() {
  // Keeps the shown text in step when the field's Text was swapped or edited elsewhere.
  if (textComponent && textComponent->text() != buffer_.text()) refresh();
}

void InputField::onDisable() {
  // An inactive object hears nothing from the event system, so end the edit here.
  endEdit();
  // The edit is over by now, so a deselect call caused by clearing the selection finds focused_
  // false and fires no second event.
  EventSystem* es = EventSystem::current();
  if (es && es->selected() == gameObject()) es->setSelected(nullptr);
}

}  // namespace qv
