/*
 * Queues a world text as textured quads. It lays the text out in local units at a pixel density
 * taken from the camera and the object's scale, then sends each quad corner through the object's
 * placement. Textures are kept until the next submit, because the queue holds raw pointers to
 * them.
 */
#include "engine/ui/TextMesh.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/FontLibrary.h"

namespace qv {

namespace {

// Without a camera: the default 960-pixel-high output showing 10 units.
constexpr float kFallbackPixelsPerUnit = 96;

}  // namespace

std::vector<TextRun> TextMesh::runs() const {
  if (richText) return RichText::parse(text_, color);
  if (text_.empty()) return {};
  return {TextRun{text_, color}};
}

// Wrapping must stay off: layout passes a rectangle of zero width, in which each further word
// would break the line.
TextLayout::Format TextMesh::format() const {
  return {font, fontSize, align, valign, false};
}

std::vector<TextLayout::Piece> TextMesh::layout(float pixelsPerUnit) const {
  // A rectangle of no size at the origin: alignment is about the object's position.
  return TextLayout::layout(format(), runs(), Rect{}, pixelsPerUnit);
}

void TextMesh::submit(RenderQueue& queue, const SortKey& key) {
  // Clearing precedes the early returns, so a text that became empty releases its textures too.
  held_.clear();
  Renderer* renderer = queue.renderer();
  if (!renderer || text_.empty()) return;
  Placement at = placementOf(transform());
  float worldScale = std::hypot(at.axisY.x, at.axisY.y);
  if (worldScale <= 0) return;
  Camera* camera = Camera::main();
  // An object scaled by 2 at 96 pixels per unit gets 192, so size 0.3 is rendered at 58 pixels.
  // Only the y axis sets this density; the corners still follow the full transform.
  float scale = (camera ? camera->pixelsPerUnit() : kFallbackPixelsPerUnit) * worldScale;
  auto& fonts = FontLibrary::instance();
  for (const auto& p : layout(scale)) {
    if (p.text.find_first_not_of(' ') == std::string::npos || p.style.color.a <= 0) continue;
    TTF_Font* f = TextLayout::fontFor(format(), p.style, scale);
    auto texture =
        fonts.render(*renderer, f, TextLayout::fontKey(format(), p.style, scale), p.text);
    if (!texture) continue;
    held_.push_back(texture);
    float w = texture->width() / scale, h = texture->height() / scale;
    auto quad = [&](Vec2 o, Color tint) {
      // Layout counts y downwards and local space upwards, hence the sign change.
      float left = p.x + o.x, top = -p.y + o.y;
      RenderQueue::Quad q;
      q.texture = texture.get();
      q.corners[0] = at.apply({left, top});
      q.corners[1] = at.apply({left + w, top});
      q.corners[2] = at.apply({left + w, top - h});
      q.corners[3] = at.apply({left, top - h});
      q.tint = tint;
      queue.add(key, q);
    };
    if (outline && outlineWidth > 0) {
      Color oc = outlineColor;
      oc.a *= p.style.color.a;
      const float d = outlineWidth;
      const Vec2 offsets[8] = {{-d, 0},  {d, 0}, {0, -d}, {0, d},
                               {-d, -d}, {d, d}, {-d, d}, {d, -d}};
      for (Vec2 o : offsets)
        quad(o, oc);
    }
    quad({}, p.style.color);
  }
}

}  // namespace qv
