#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace qv {

namespace {

std::vector<Canvas*>& registry() {
  static std::vector<Canvas*> list;
  return list;
}
int gScreenW = 0, gScreenH = 0;

// Local-to-canvas mapping of a node: per-axis scale then offset.
struct Mapping {
  Vec2 scale{1, 1};
  Vec2 offset;
  Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Rect apply(const Rect& r) const {
    Vec2 a = apply(Vec2(r.x, r.y)), b = apply(Vec2(r.x + r.w, r.y + r.h));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
};

void visit(GameObject* g, const Rect& parentRect, const Mapping& parentMap, float parentAlpha,
           bool parentBlocks, std::vector<Canvas::Node>& out) {
  for (int i = 0; i < g->childCount(); ++i) {
    GameObject* child = g->child(i);
    if (!child->activeInHierarchy()) continue;
    Rect local = parentRect;
    Vec2 pivot{0.5f, 0.5f};
    if (auto* rt = child->getComponent<RectTransform>()) {
      local = rt->rectIn(parentRect);
      pivot = rt->pivot;
    }
    // The Transform's local position moves the element too (tweens move interface objects).
    Vec3 lp = child->transform().localPosition();
    local.x += lp.x;
    local.y += lp.y;
    Vec3 s = child->transform().localScale();
    Vec2 p{local.x + local.w * pivot.x, local.y + local.h * pivot.y};
    Mapping own{{s.x, s.y}, {p.x - p.x * s.x, p.y - p.y * s.y}};
    Mapping map{{parentMap.scale.x * own.scale.x, parentMap.scale.y * own.scale.y},
                parentMap.apply(own.offset)};
    float alpha = parentAlpha;
    bool blocks = parentBlocks;
    for (const auto& c : child->components()) {
      if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->enabled()) {
        alpha *= group->alpha;
        blocks = blocks && group->blocksRaycasts;
      }
    }
    Rect canvasRect = map.apply(local);
    if (auto* rt = child->getComponent<RectTransform>()) rt->setCanvasRect(canvasRect);
    out.push_back({child, canvasRect, alpha, blocks});
    visit(child, local, map, alpha, blocks, out);
  }
}

}  // namespace

Canvas::~Canvas() {
  std::erase(registry(), this);
  EventSystem::unregisterRaycaster(this);
}

void Canvas::onEnable() {
  registry().push_back(this);
  EventSystem::registerRaycaster(this);
}

void Canvas::onDisable() {
  std::erase(registry(), this);
  EventSystem::unregisterRaycaster(this);
}

std::vector<Canvas*> Canvas::all() {
  auto list = registry();
  std::stable_sort(list.begin(), list.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return list;
}

void Canvas::setScreenSize(int width, int height) {
  gScreenW = width;
  gScreenH = height;
}
int Canvas::screenWidth() {
  return gScreenW > 0 ? gScreenW : 540;
}
int Canvas::screenHeight() {
  return gScreenH > 0 ? gScreenH : 960;
}

float Canvas::scaleFactor(int w, int h) const {
  if (match == Match::Width) return referenceResolution.x > 0 ? w / referenceResolution.x : 1;
  return referenceResolution.y > 0 ? h / referenceResolution.y : 1;
}

Rect Canvas::canvasRect(int w, int h) const {
  float s = scaleFactor(w, h);
  return {0, 0, w / s, h / s};
}

void Canvas::layout(int w, int h, std::vector<Node>& out) const {
  float alpha = CanvasGroup::effectiveAlpha(gameObject());
  bool blocks = CanvasGroup::effectiveBlocksRaycasts(gameObject());
  visit(gameObject(), canvasRect(w, h), Mapping{}, alpha, blocks, out);
}

void Canvas::draw(Renderer& renderer) {
  int w = renderer.outputWidth(), h = renderer.outputHeight();
  std::vector<Node> nodes;
  layout(w, h, nodes);
  UiDrawContext ctx;
  ctx.renderer = &renderer;
  ctx.scale = scaleFactor(w, h);
  ctx.outputHeight = static_cast<float>(h);
  for (const Node& n : nodes) {
    if (n.alpha <= 0) continue;
    ctx.alpha = n.alpha;
    for (const auto& c : n.object->components()) {
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) g->draw(ctx, n.rect);
    }
  }
}

void Canvas::renderAll(Renderer& renderer) {
  setScreenSize(renderer.outputWidth(), renderer.outputHeight());
  for (Canvas* c : all()) {
    if (c->isActiveAndEnabled()) c->draw(renderer);
  }
}

void Canvas::raycast(Vec2 screen, std::vector<RaycastResult>& out) {
  if (!isActiveAndEnabled()) return;
  int w = screenWidth(), h = screenHeight();
  float s = scaleFactor(w, h);
  Vec2 p = screen / s;
  std::vector<Node> nodes;
  layout(w, h, nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (!n.blocksRaycasts || !n.rect.contains(p)) continue;
    bool target = false;
    for (const auto& c : n.object->components()) {
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->raycastTarget) {
        target = true;
      }
    }
    if (!target) continue;
    RaycastResult r;
    r.object = n.object;
    r.group = kInterfaceGroup + sortingOrder;
    r.order = static_cast<int>(i);
    out.push_back(r);
  }
}

}  // namespace qv
