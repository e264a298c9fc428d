/*
 * Draws a sprite into a rectangle as one quad, as a partly filled quad, or as nine pieces whose
 * borders keep their size. draw picks the mode and works out rectangles in canvas space with
 * matching picture fractions; drawPiece converts both to output pixels and texture coordinates. A
 * tint with no alpha left ends the call early.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace qv {

void Image::drawPiece(const UiDrawContext& ctx, const Sprite* sprite, const Rect& rect, float u0,
                      float v0, float u1, float v1, Color tint) {
  if (rect.w <= 0 || rect.h <= 0) return;
  // Corners run top left, top right, bottom right, bottom left, and the uvs below must follow the
  // same order. v grows downwards while canvas y grows upwards.
  Vec2 corners[4] = {ctx.toOutput({rect.x, rect.y + rect.h}),
                     ctx.toOutput({rect.x + rect.w, rect.y + rect.h}),
                     ctx.toOutput({rect.x + rect.w, rect.y}), ctx.toOutput({rect.x, rect.y})};
  const Texture* texture = nullptr;
  Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (sprite && sprite->texture && sprite->texture->width() > 0) {
    texture = sprite->texture.get();
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // The fractions are relative to the sprite's own area, so a sprite that is part of a larger
    // texture samples only its part.
    float su0 = (sprite->x + u0 * sprite->w) / tw, su1 = (sprite->x + u1 * sprite->w) / tw;
    float sv0 = (sprite->y + v0 * sprite->h) / th, sv1 = (sprite->y + v1 * sprite->h) / th;
    uvs[0] = {su0, sv0};
    uvs[1] = {su1, sv0};
    uvs[2] = {su1, sv1};
    uvs[3] = {su0, sv1};
  }
  ctx.renderer->drawQuad(texture, corners, uvs, tint);
}

void Image::draw(const UiDrawContext& ctx, const Rect& rect) {
  Color tint = tinted(ctx);
  if (tint.a <= 0) return;
  const Sprite* s = sprite.get();
  if (type == Type::Filled) {
    float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    Rect r = rect;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (fillMethod == FillMethod::Horizontal) {
      r.w = rect.w * f;
      if (fillOrigin == 1) {
        // Filling from the right keeps the right edge fixed and cuts the picture to match: width
        // 200 at f = 0.25 gives a piece 50 wide, starting 150 in, with u from 0.75 to 1.
        r.x = rect.x + rect.w - r.w;
        u0 = 1 - f;
      } else {
        u1 = f;
      }
    } else {
      r.h = rect.h * f;
      if (fillOrigin == 1) {
        r.y = rect.y + rect.h - r.h;
        v1 = f;  // the top part of the picture
      } else {
        v0 = 1 - f;  // the bottom part
      }
    }
    drawPiece(ctx, s, r, u0, v0, u1, v1, tint);
    return;
  }
  // Sprites without borders or with an empty area are drawn whole, which also keeps the divisions
  // by s->w and s->h below from dividing by zero.
  if (type == Type::Simple || !s || !s->hasBorder() || s->w <= 0 || s->h <= 0) {
    drawPiece(ctx, s, rect, 0, 0, 1, 1, tint);
    return;
  }
  // Borders keep their size in the element's own units (sprite pixels at 100 per unit; they
  // scale with the element's and its parents' scales, as the rectangle does), shrunk together
  // when the rectangle is smaller than both borders.
  float unit = 100.f / std::max(1.f, s->pixelsPerUnit);
  // At 200 pixels per unit, unit is 0.5, so a 20 pixel border takes 10 canvas units at element
  // scale 1.
  const float ux = unit * ctx.elementScale.x, uy = unit * ctx.elementScale.y;
  float l = s->borderLeft * ux, r = s->borderRight * ux;
  float t = s->borderTop * uy, b = s->borderBottom * uy;
  if (l + r > rect.w && l + r > 0) {
    // Borders of 30 and 50 in a width of 40 give k = 0.5 and become 15 and 25; the middle column
    // is then left with no width.
    float k = rect.w / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > rect.h && t + b > 0) {
    float k = rect.h / (t + b);
    t *= k;
    b *= k;
  }
  float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
  float ys[4] = {rect.y + rect.h, rect.y + rect.h - t, rect.y + b, rect.y};  // top to bottom
  // Picture fractions come from the unshrunk sprite borders, so a squeezed border still shows its
  // whole strip: 16 of 64 pixels is 0.25.
  float us[4] = {0, float(s->borderLeft) / s->w, 1 - float(s->borderRight) / s->w, 1};
  float vs[4] = {0, float(s->borderTop) / s->h, 1 - float(s->borderBottom) / s->h, 1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // ys runs from top to bottom, so the piece's lower edge is the next entry, ys[row + 1].
      // Pieces without width or height are dropped in drawPiece.
      Rect piece{xs[col], ys[row + 1], xs[col + 1] - xs[col], ys[row] - ys[row + 1]};
      drawPiece(ctx, s, piece, us[col], vs[row], us[col + 1], vs[row + 1], tint);
    }
  }
}

}  // namespace qv
