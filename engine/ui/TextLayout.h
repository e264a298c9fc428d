#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RichText.h"

typedef struct _TTF_Font TTF_Font;

namespace qv {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// Lines, words and fonts of a text, shared by the interface Text and the world TextMesh so that
// both break, align and cache glyphs the same way. Units are the caller's (canvas units or world
// units); `scale` is output pixels per unit, which picks the font's pixel size.
class TextLayout {
 public:
  struct Format {
    std::string font;  // empty: the fallback font
    float fontSize = 40;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    bool wrap = true;
  };

  // A word or a run of spaces placed relative to the rectangle's top-left corner (y down).
  struct Piece {
    std::string text;
    TextRun style;
    float x = 0, y = 0, w = 0, h = 0;
    size_t sourceStart = 0;  // byte offset in the plain (tag-free) text
  };

  static std::vector<Piece> layout(const Format& format, const std::vector<TextRun>& runs,
                                   const Rect& rect, float scale);

  static int pixelSize(float fontSize, float scale);
  // Null when no font opens.
  static TTF_Font* fontFor(const Format& format, const TextRun& style, float scale);
  // The FontLibrary cache key of a style at a scale.
  static std::string fontKey(const Format& format, const TextRun& style, float scale);
};

}  // namespace qv
