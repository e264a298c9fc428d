/*
 * Turns styled runs into placed pieces. The runs are cut into words, spaces and line breaks, which
 * are gathered into lines from the left, wrapping where needed; alignment shifts the pieces once
 * line widths and the line count are final. Fonts are measured in output pixels and divided by the
 * scale, so results are in the caller's units. Font lookup and cache key share one rounded pixel
 * size.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FontLibrary.h"

namespace qv {

namespace {

// A word, a run of spaces or a line break, with its look.
struct Token {
  std::string text;
  TextRun style;
  size_t sourceStart = 0;
  bool space = false, newline = false;
};

// Offsets run on across runs: "Hi " followed by "you" gives "Hi" at 0, the space at 2 and "you" at
// 3. A word whose look changes midway becomes two tokens, which are measured and wrapped
// separately.
std::vector<Token> tokenize(const std::vector<TextRun>& runs) {
  std::vector<Token> out;
  size_t source = 0;
  for (const TextRun& run : runs) {
    size_t i = 0;
    while (i < run.text.size()) {
      Token t;
      t.style = run;
      t.sourceStart = source + i;
      char c = run.text[i];
      if (c == '\n') {
        t.newline = true;
        ++i;
      } else {
        t.space = c == ' ';
        size_t j = i;
        while (j < run.text.size() && run.text[j] != '\n' && (run.text[j] == ' ') == t.space)
          ++j;
        t.text = run.text.substr(i, j - i);
        i = j;
      }
      out.push_back(std::move(t));
    }
    source += run.text.size();
  }
  return out;
}

}  // namespace

// Rounds to whole pixels, never below 1: size 0.3 at 96 pixels per unit is 28.8 and becomes 29.
int TextLayout::pixelSize(float fontSize, float scale) {
  return std::max(1, static_cast<int>(std::lround(fontSize * scale)));
}

TTF_Font* TextLayout::fontFor(const Format& format, const TextRun& style, float scale) {
  return FontLibrary::instance().font(format.font, pixelSize(format.fontSize, scale), style.bold,
                                      style.italic);
}

// Colour is left out, so runs that differ only in colour share a key. So do scales that round to
// the same pixel size.
std::string TextLayout::fontKey(const Format& format, const TextRun& style, float scale) {
  return format.font + "|" + std::to_string(pixelSize(format.fontSize, scale)) + "|" +
         (style.bold ? "b" : "") + (style.italic ? "i" : "");
}

std::vector<TextLayout::Piece> TextLayout::layout(const Format& format,
                                                  const std::vector<TextRun>& runs,
                                                  const Rect& rect, float scale) {
  auto& fonts = FontLibrary::instance();
  std::vector<Piece> pieces;
  TTF_Font* base = fontFor(format, TextRun{}, scale);
  if (!base || scale <= 0) return pieces;
  // Every line takes the plain style's height, so bold or italic runs do not change the spacing.
  const float lineH = fonts.lineHeight(base) / scale;
  const float maxW = rect.w;
  struct Line {
    std::vector<Piece> pieces;
    float width = 0;
  };
  std::vector<Line> lines(1);
  for (const Token& t : tokenize(runs)) {
    if (t.newline) {
      lines.emplace_back();
      continue;
    }
    float w = fonts.measure(fontFor(format, t.style, scale), t.text) / scale;
    Line* line = &lines.back();
    // With a limit of 100, a word of 80 and a space of 10, a word of 30 would reach 120 and
    // breaks. The space is dropped, leaving width 80 for alignment. A word too wide for an empty
    // line stays there and overflows.
    if (format.wrap && !t.space && line->width + w > maxW && !line->pieces.empty()) {
      // Break before the word; spaces at the end of the line do not count.
      while (!line->pieces.empty() &&
             line->pieces.back().text.find_first_not_of(' ') == std::string::npos) {
        line->width -= line->pieces.back().w;
        line->pieces.pop_back();
      }
      lines.emplace_back();
      // Adding a line may reallocate the vector, so the pointer has to be taken again.
      line = &lines.back();
    }
    // A wrapped line gets its word at once, so this drops spaces that follow a line break. The
    // first line keeps its leading spaces.
    if (t.space && line->pieces.empty() && lines.size() > 1 && format.wrap) continue;
    Piece p;
    p.text = t.text;
    p.style = t.style;
    p.x = line->width;
    p.w = w;
    p.h = lineH;
    p.sourceStart = t.sourceStart;
    line->width += w;
    line->pieces.push_back(std::move(p));
  }
  // Three lines of 20 in a height of 100 start at 20 for Middle and 40 for Bottom. A block taller
  // than the rectangle gets a negative top and sticks out.
  float blockH = lineH * static_cast<float>(lines.size());
  float top = format.valign == TextVAlign::Top      ? 0
              : format.valign == TextVAlign::Middle ? (rect.h - blockH) / 2
                                                    : rect.h - blockH;
  for (size_t li = 0; li < lines.size(); ++li) {
    Line& line = lines[li];
    float left = format.align == TextAlign::Left     ? 0
                 : format.align == TextAlign::Center ? (rect.w - line.width) / 2
                                                     : rect.w - line.width;
    for (Piece& p : line.pieces) {
      p.x += left;
      p.y = top + lineH * static_cast<float>(li);
      pieces.push_back(std::move(p));
    }
    if (line.pieces.empty()) {
      // Keeps the caret's place on an empty line.
      Piece empty;
      empty.x = left;
      empty.y = top + lineH * static_cast<float>(li);
      empty.h = lineH;
      pieces.push_back(empty);
    }
  }
  return pieces;
}

}  // namespace qv
