/*
 * Edits UTF-8 text around a caret and an anchor, whose span is the selection. Typed text passes
 * through insert, which removes the selection, decodes one character at a time and asks accepts
 * about each. Deleting and moving step over whole characters by their lead and continuation bytes.
 * Edits end with caret and anchor equal, while extending moves leave the anchor behind.
 */
#include "engine/ui/TextEditBuffer.h"

#include <algorithm>

namespace qv {

namespace {

// Continuation bytes have the form 10xxxxxx: in C3 A9 the second byte matches and the first does
// not.
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Decodes one UTF-8 character at s[i]; sets len. Malformed bytes read as U+FFFD, one byte long.
char32_t decode(std::string_view s, size_t i, size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length. Zero marks a byte that cannot start a character; it
  // and a sequence cut off by the end both take the one-byte exit, so loops over the text always
  // advance.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if (!isContinuation(cc)) {
      len = 1;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  len = n;
  return cp;
}

}  // namespace

size_t TextEditBuffer::characterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len;
    decode(text, i, len);
    i += len;
    ++count;
  }
  return count;
}

// Judges one character against the text so far, not the finished number, so a lone "-" or "."
// passes as a step in typing. Line breaks and tabs fall under the control range and are refused.
bool TextEditBuffer::accepts(ContentType type, std::string_view current, size_t at, char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;  // control characters never go in
  switch (type) {
    case ContentType::Standard:
      return true;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber: {
      if (c >= '0' && c <= '9') {
        // Nothing may go in front of the sign.
        return !(at == 0 && !current.empty() && current[0] == '-');
      }
      if (c == '-') return at == 0 && current.find('-') == std::string_view::npos;
      if (c == '.' && type == ContentType::DecimalNumber) {
        return current.find('.') == std::string_view::npos &&
               !(at == 0 && !current.empty() && current[0] == '-');
      }
      return false;
    }
  }
  return false;
}

std::string TextEditBuffer::selectedText() const {
  return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

void TextEditBuffer::setText(std::string_view text) {
  text_.clear();
  caret_ = anchor_ = 0;
  insert(text);
}

// A text over the character limit stays whole, but insert then adds nothing until enough is
// removed.
void TextEditBuffer::setTextWithoutFilter(std::string_view text) {
  text_ = std::string(text);
  caret_ = anchor_ = text_.size();
}

bool TextEditBuffer::eraseSelection() {
  if (!hasSelection()) return false;
  size_t start = selectionStart();
  text_.erase(start, selectionEnd() - start);
  caret_ = anchor_ = start;
  return true;
}

bool TextEditBuffer::insert(std::string_view typed) {
  // Erasing first frees room under the limit and lets accepts see the text without the selection.
  // With a limit of 5 and two of five characters selected, a paste can add two. The erased
  // selection counts as a change even if nothing typed gets in.
  bool changed = eraseSelection();
  size_t count = characterCount(text_);
  for (size_t i = 0; i < typed.size();) {
    size_t len;
    char32_t c = decode(typed, i, len);
    std::string_view bytes = typed.substr(i, len);
    i += len;
    // A full field ends the loop, whereas a refused character is only skipped: "12a3" typed into
    // an empty integer field gives "123".
    if (characterLimit_ > 0 && count >= characterLimit_) break;
    // A genuine U+FFFD is three bytes long, so the length tells it from a decoding failure.
    if (c == 0xFFFD && len == 1) continue;  // broken UTF-8 from outside: skip the byte
    if (!accepts(contentType_, text_, caret_, c)) continue;
    text_.insert(caret_, bytes);
    // The caret moves within the loop because accepts depends on it: in a pasted "-5" the digit is
    // checked at position 1, behind the sign.
    caret_ += bytes.size();
    ++count;
    changed = true;
  }
  anchor_ = caret_;
  return changed;
}

bool TextEditBuffer::backspace() {
  if (eraseSelection()) return true;
  if (caret_ == 0) return false;
  size_t start = caret_ - 1;
  while (start > 0 && isContinuation(static_cast<unsigned char>(text_[start])))
    --start;
  text_.erase(start, caret_ - start);
  caret_ = anchor_ = start;
  return true;
}

bool TextEditBuffer::deleteForward() {
  if (eraseSelection()) return true;
  if (caret_ >= text_.size()) return false;
  size_t len;
  decode(text_, caret_, len);
  text_.erase(caret_, len);
  anchor_ = caret_;
  return true;
}

void TextEditBuffer::setCaret(size_t position, bool extend) {
  caret_ = clampToCharacter(position);
  if (!extend) anchor_ = caret_;
}

// Past the end becomes the end, and a position inside a character moves back to its lead byte: in
// "aé", 2 becomes 1.
size_t TextEditBuffer::clampToCharacter(size_t position) const {
  position = std::min(position, text_.size());
  while (position > 0 && position < text_.size() &&
         isContinuation(static_cast<unsigned char>(text_[position]))) {
    --position;
  }
  return position;
}

void TextEditBuffer::moveLeft(bool extend) {
  // A plain move with a selection collapses it to its left end without stepping a character
  // further; moveRight does the same with the right end.
  if (!extend && hasSelection()) {
    setCaret(selectionStart(), false);
    return;
  }
  if (caret_ == 0) {
    if (!extend) anchor_ = caret_;
    return;
  }
  size_t p = caret_ - 1;
  while (p > 0 && isContinuation(static_cast<unsigned char>(text_[p])))
    --p;
  setCaret(p, extend);
}

void TextEditBuffer::moveRight(bool extend) {
  if (!extend && hasSelection()) {
    setCaret(selectionEnd(), false);
    return;
  }
  if (caret_ >= text_.size()) {
    if (!extend) anchor_ = caret_;
    return;
  }
  size_t len;
  decode(text_, caret_, len);
  setCaret(caret_ + len, extend);
}

void TextEditBuffer::moveHome(bool extend) {
  setCaret(0, extend);
}
void TextEditBuffer::moveEnd(bool extend) {
  setCaret(text_.size(), extend);
}

// The caret goes to the end, so a later extending move shifts the right edge while the anchor
// holds at 0.
void TextEditBuffer::selectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

}  // namespace qv
