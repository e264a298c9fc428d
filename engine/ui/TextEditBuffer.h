#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The text, caret and selection of an input field, with the field's content rules. Positions
// are byte offsets into the UTF-8 text and always sit between whole characters.
class TextEditBuffer {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber };

  const std::string& text() const { return text_; }
  // Replaces the text as typed would (filtered, limited); caret to the end.
  void setText(std::string_view text);
  // Replaces the text exactly as given (a program setting it); caret to the end.
  void setTextWithoutFilter(std::string_view text);

  ContentType contentType() const { return contentType_; }
  void setContentType(ContentType type) { contentType_ = type; }
  // Most characters the field holds; 0 = no limit.
  size_t characterLimit() const { return characterLimit_; }
  void setCharacterLimit(size_t limit) { characterLimit_ = limit; }

  size_t caret() const { return caret_; }
  size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::string selectedText() const;

  // Typing or pasting: replaces the selection with whatever of `typed` the content type and the
  // limit allow. Returns true when the text changed.
  bool insert(std::string_view typed);
  bool backspace();
  bool deleteForward();
  // Caret movement; with `extend` the selection grows from where it was anchored.
  void moveLeft(bool extend);
  void moveRight(bool extend);
  void moveHome(bool extend);
  void moveEnd(bool extend);
  void selectAll();
  void setCaret(size_t position, bool extend);

  // Whether `c` may be typed at byte position `at` into `current` (selection already removed).
  static bool accepts(ContentType type, std::string_view current, size_t at, char32_t c);
  static size_t characterCount(std::string_view text);

 private:
  bool eraseSelection();
  size_t clampToCharacter(size_t position) const;

  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  ContentType contentType_ = ContentType::Standard;
  size_t characterLimit_ = 0;
};

}  // namespace qv
