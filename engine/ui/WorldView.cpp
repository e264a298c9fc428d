#include "engine/ui/WorldView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererComponent.h"
#include "engine/ui/RectTransform.h"

namespace qv {

void WorldView::draw(const UiDrawContext& ctx, const Rect& rect) {
  drawn_ = 0;
  auto* rt = gameObject()->getComponent<RectTransform>();
  if (!rt || !ctx.renderer) return;
  // Canvas units per local unit: the scales of this element and the ones above it.
  const Rect& local = rt->localRect();
  const float kx = local.w > 0 ? rect.w / local.w : 1.0f;
  const float ky = local.h > 0 ? rect.h / local.h : 1.0f;
  // Children without a rectangle of their own sit around the element's centre.
  const Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
  // World points back into this element's own frame.
  const Placement at = RendererComponent::placementOf(transform());
  const Vec2 o = at.apply({0, 0});
  const Vec2 ax = at.apply({1, 0}) - o;
  const Vec2 ay = at.apply({0, 1}) - o;
  const float det = ax.x * ay.y - ax.y * ay.x;
  if (std::abs(det) < 1e-12f) return;
  auto toOutput = [&](Vec2 world) {
    const Vec2 d = world - o;
    const Vec2 l{(d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det};
    return ctx.toOutput({centre.x + l.x * kx, centre.y + l.y * ky});
  };

  collector_.collectBelow(*gameObject(), ctx.renderer);
  const RenderQueue& queue = collector_.queue();
  const Color tint = tinted(ctx);
  for (size_t index : queue.drawOrder()) {
    const RenderQueue::Quad& q = queue.quad(index);
    if (q.mask != SpriteMaskInteraction::None) continue;
    Vec2 corners[4];
    for (int c = 0; c < 4; ++c)
      corners[c] = toOutput(q.corners[c]);
    const Color c{q.tint.r * tint.r, q.tint.g * tint.g, q.tint.b * tint.b, q.tint.a * tint.a};
    if (c.a <= 0) continue;
    ctx.renderer->drawQuad(q.texture, corners, q.uvs, c);
    ++drawn_;
  }
}

}  // namespace qv
