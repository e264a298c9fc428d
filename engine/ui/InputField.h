#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"
#include "engine/ui/TextEditBuffer.h"
#include "engine/ui/UiEvent.h"

namespace qv {

class Text;

// Text entry. Pressing it takes keyboard focus (SDL text input starts); typed text goes through
// the content type's filter. Enter, Escape, a press elsewhere or disabling the field ends the
// edit: onEndEdit fires once with the text. Ctrl+A / C / X / V select all, copy, cut and paste
// through the system clipboard.
class InputField : public Component, public ISelectHandler, public IPointerDownHandler {
 public:
  using ContentType = TextEditBuffer::ContentType;

  Text* textComponent = nullptr;  // shows the text
  Text* placeholder = nullptr;    // shown while the text is empty
  Color caretColor = Color::black();

  const std::string& text() const { return buffer_.text(); }
  // Sets the text as a program would (no filter, no events).
  void setText(const std::string& text);
  ContentType contentType() const { return buffer_.contentType(); }
  void setContentType(ContentType type) { buffer_.setContentType(type); }
  void setCharacterLimit(size_t limit) { buffer_.setCharacterLimit(limit); }
  TextEditBuffer& buffer() { return buffer_; }

  bool isFocused() const { return focused_; }
  // Takes or drops focus through the event system (as a press would).
  void activateInputField();
  void deactivateInputField();

  UiEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
  UiEvent<const std::string&>& onEndEdit() { return onEndEdit_; }
  // Tab (true with Shift) while focused: a form moves focus to its next (previous) field.
  UiEvent<bool>& onTab() { return onTab_; }

  void onSelect() override;
  void onDeselect() override;
  void onTextInput(const char* text) override;
  void onKeyDown(int key, unsigned mods) override;
  void onPointerDown(const PointerEventData& data) override;

  // The clipboard, through SDL when its video part runs, else kept in the process.
  static void setClipboard(const std::string& text);
  static std::string clipboard();

 protected:
  void lateUpdate() override;
  void onDisable() override;

 private:
  void endEdit();
  void refresh();
  void changed();

  TextEditBuffer buffer_;
  bool focused_ = false;
  UiEvent<const std::string&> onValueChanged_;
  UiEvent<const std::string&> onEndEdit_;
  UiEvent<bool> onTab_;
};

}  // namespace qv
