/*
 * Draws a texture region as one tinted quad, skipping it when it is fully transparent or has no
 * area.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Renderer.h"

namespace qv {

void RawImage::draw(const UiDrawContext& ctx, const Rect& rect) {
  Color tint = tinted(ctx);
  if (tint.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
  // Corners run clockwise from the top left; y points up but v points down, so the top edge takes
  // v0.
  Vec2 corners[4] = {ctx.toOutput({rect.x, rect.y + rect.h}),
                     ctx.toOutput({rect.x + rect.w, rect.y + rect.h}),
                     ctx.toOutput({rect.x + rect.w, rect.y}), ctx.toOutput({rect.x, rect.y})};
  float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.w, v1 = uvRect.y + uvRect.h;
  Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  ctx.renderer->drawQuad(texture.get(), corners, uvs, tint);
}

}  // namespace qv
