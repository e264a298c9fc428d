/*
 * Draws a UI text in passes: selection boxes first, then each piece's outline and fill, then the
 * caret on top. The passes share the pieces of one layout call, which hands the runs and format on
 * to TextLayout. Pieces come in unscaled units with y down, and draw turns them into canvas
 * rectangles with y up, applying the element's scale only at that point.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"

namespace qv {

std::vector<TextRun> Text::runs() const {
  if (richText) return RichText::parse(text_, color);
  // No runs still lay out as one empty piece once a font opens, so the caret of an empty text
  // follows the alignment.
  if (text_.empty()) return {};
  return {TextRun{text_, color}};
}

TextLayout::Format Text::format() const {
  return {font, fontSize, align, valign, wrap};
}

TTF_Font* Text::fontFor(const TextRun& run, float scale) const {
  return TextLayout::fontFor(format(), run, scale);
}

std::vector<Text::Piece> Text::layout(const Rect& rect, float scale) const {
  return TextLayout::layout(format(), runs(), rect, scale);
}

// Stores the state for the next draw. The selection shows only while a caret is set and selEnd is
// greater than selStart, so the two must come in order.
void Text::setCaretDisplay(size_t caret, size_t selStart, size_t selEnd, Color caretColor) {
  caret_ = caret;
  selStart_ = selStart;
  selEnd_ = selEnd;
  caretColor_ = caretColor;
}

void Text::draw(const UiDrawContext& ctx, const Rect& rect) {
  if (!ctx.renderer) return;
  // The text is laid out and its glyphs made in its own units, as if unscaled, and then drawn
  // through the scales of its transform chain: a scaled panel shows its text scaled with it,
  // and a scale tween neither re-wraps the text nor makes glyphs at every size it passes.
  const Vec2 s = ctx.elementScale;
  // Both scales are divisors below, so zero or negative ones draw nothing.
  if (s.x <= 0 || s.y <= 0) return;
  auto& fonts = FontLibrary::instance();
  // At element scale 2 a rectangle 200 wide wraps at 100 units, and canvasRectOf doubles the
  // result back to 200.
  const Rect own{rect.x, rect.y, rect.w / s.x, rect.h / s.y};
  auto pieces = layout(own, ctx.scale);
  float top = rect.y + rect.h;
  auto canvasRectOf = [&](float x, float y, float w, float h) {
    return Rect{rect.x + x * s.x, top - (y + h) * s.y, w * s.x, h * s.y};
  };
  // The offset must not lie before the piece's start, as the subtraction is unsigned. One past the
  // end is cut to the piece's length and gives its right edge.
  auto xAt = [&](const Piece& p, size_t source) {
    size_t into = std::min(p.text.size(), source - p.sourceStart);
    TTF_Font* f = fontFor(p.style, ctx.scale);
    return p.x + fonts.measure(f, p.text.substr(0, into)) / ctx.scale;
  };
  if (caret_ != std::string::npos && selEnd_ > selStart_) {
    for (const Piece& p : pieces) {
      size_t a = std::max(selStart_, p.sourceStart),
             b = std::min(selEnd_, p.sourceStart + p.text.size());
      if (a >= b) continue;
      float x0 = xAt(p, a), x1 = xAt(p, b);
      Color sel{0.4f, 0.6f, 1.f, 0.5f * ctx.alpha};
      Image::drawPiece(ctx, nullptr, canvasRectOf(x0, p.y, x1 - x0, p.h), 0, 0, 1, 1, sel);
    }
  }
  for (const Piece& p : pieces) {
    if (p.text.empty() || p.text.find_first_not_of(' ') == std::string::npos) continue;
    TTF_Font* f = fontFor(p.style, ctx.scale);
    std::string key = TextLayout::fontKey(format(), p.style, ctx.scale);
    auto texture = fonts.render(*ctx.renderer, f, key, p.text);
    if (!texture) continue;
    // The texture is in output pixels; unscaled it lands at its own size, so glyphs stay crisp.
    float w = texture->width() / ctx.scale, h = texture->height() / ctx.scale;
    Rect at = canvasRectOf(p.x, p.y, w, h);
    auto quad = [&](Rect r, Color c) {
      Vec2 corners[4] = {ctx.toOutput({r.x, r.y + r.h}), ctx.toOutput({r.x + r.w, r.y + r.h}),
                         ctx.toOutput({r.x + r.w, r.y}), ctx.toOutput({r.x, r.y})};
      Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      ctx.renderer->drawQuad(texture.get(), corners, uvs, c);
    };
    // Eight shifted copies go down before the fill, which then covers their middle. Their alpha
    // includes the run's own, so a faded run has a faded outline.
    if (outline && outlineWidth > 0) {
      Color oc{outlineColor.r, outlineColor.g, outlineColor.b,
               outlineColor.a * p.style.color.a * ctx.alpha};
      const float dx = outlineWidth * s.x, dy = outlineWidth * s.y;
      const Vec2 offsets[8] = {{-dx, 0},   {dx, 0},  {0, -dy},  {0, dy},
                               {-dx, -dy}, {dx, dy}, {-dx, dy}, {dx, -dy}};
      for (Vec2 o : offsets)
        quad({at.x + o.x, at.y + o.y, at.w, at.h}, oc);
    }
    Color c = p.style.color;
    c.a *= ctx.alpha;
    quad(at, c);
  }
  if (caret_ != std::string::npos) {
    const Piece* host = nullptr;
    for (const Piece& p : pieces) {
      if (p.sourceStart <= caret_) host = &p;
    }
    float x = 0, y = 0, h = fonts.lineHeight(fontFor(TextRun{}, ctx.scale)) / ctx.scale;
    if (host) {
      x = xAt(*host, std::max(caret_, host->sourceStart));
      y = host->y;
    }
    Color cc = caretColor_;
    cc.a *= ctx.alpha;
    // The caret is a sixteenth of the font size wide but at least 2 units: 2.5 at size 40, 2 at
    // size 24.
    Image::drawPiece(ctx, nullptr, canvasRectOf(x, y, std::max(2.f, fontSize / 16), h), 0, 0, 1, 1,
                     cc);
  }
}

}  // namespace qv
