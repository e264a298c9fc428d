#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace qv {

// A TrueType text in an interface rectangle: font file (DejaVu Sans when it is missing), size in
// canvas units, alignment, word wrapping, an outline, and rich-text colour tags split into runs.
class Text : public Graphic {
 public:
  using Align = TextAlign;
  using VAlign = TextVAlign;

  std::string font;  // empty: the fallback font
  float fontSize = 40;
  Align align = Align::Left;
  VAlign valign = VAlign::Top;
  bool richText = true;
  bool wrap = true;
  bool outline = false;
  Color outlineColor = Color::black();
  float outlineWidth = 2;  // canvas units

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  // Runs of the current text as it will be drawn (tags resolved with the text's colour).
  std::vector<TextRun> runs() const;

  // Laid-out pieces for a rectangle, in canvas units relative to the rectangle's top-left
  // corner (y down from the top). Used for drawing and by input fields for the caret.
  using Piece = TextLayout::Piece;
  std::vector<Piece> layout(const Rect& rect, float scale) const;

  // Caret (byte offset into the plain text) and selection to draw, for input fields; npos = none.
  void setCaretDisplay(size_t caret, size_t selStart, size_t selEnd, Color caretColor);
  void clearCaretDisplay() { caret_ = std::string::npos; }

  void draw(const UiDrawContext& ctx, const Rect& rect) override;

 private:
  TextLayout::Format format() const;
  TTF_Font* fontFor(const TextRun& run, float scale) const;

  std::string text_;
  size_t caret_ = std::string::npos;
  size_t selStart_ = 0, selEnd_ = 0;
  Color caretColor_ = Color::black();
};

}  // namespace qv
