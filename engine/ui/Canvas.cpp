/*
 * Lays out the object tree under a canvas and uses the same walk for both drawing and hit testing.
 * visit goes depth first and appends a Node per active object, passing scale, alpha, raycast flag
 * and clip down from parent to child. draw paints the nodes in list order, and raycast reports
 * those under the pointer with their list index. Both run the layout afresh, so changes to the
 * tree show up at once. Enabled canvases sit in a shared registry that renderAll sorts and draws,
 * after storing the output size that raycast reads.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace qv {

namespace {

// A static inside the function is built on first use, so the list exists whenever the first canvas
// registers.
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
    // Maps two opposite corners and then reorders them: a negative scale swaps them, and the
    // result must still have a non-negative size.
    Vec2 a = apply(Vec2(r.x, r.y)), b = apply(Vec2(r.x + r.w, r.y + r.h));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
};

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that don't overlap give a zero size rather than a negative one; draw skips nodes
  // with such a clip.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

template <class T>
T* enabledComponent(const GameObject* g) {
  for (const auto& c : g->components()) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
  }
  return nullptr;
}

// `ownRect` is g's rectangle in its own layout space (the space its children are laid out in).
void visit(GameObject* g, const Rect& ownRect, const Mapping& parentMap, float parentAlpha,
           bool parentBlocks, const std::optional<Rect>& parentClip,
           std::vector<Canvas::Node>& out) {
  // A layout group places the children before their rectangles are worked out.
  if (auto* group = enabledComponent<LayoutGroup>(g)) group->arrange(ownRect);
  for (int i = 0; i < g->childCount(); ++i) {
    GameObject* child = g->child(i);
    // This drops the whole subtree, since descendants are reached only through the recursive call
    // below.
    if (!child->activeInHierarchy()) continue;
    Rect local = ownRect;
    Vec2 pivot{0.5f, 0.5f};
    auto* rt = child->getComponent<RectTransform>();
    if (rt) {
      // Comes before rectIn, so that any size set here already counts in the child's rectangle.
      if (auto* group = enabledComponent<LayoutGroup>(child)) group->fitSize(*rt, ownRect);
      local = rt->rectIn(ownRect);
      pivot = rt->pivot;
    }
    // The Transform's local position moves the element too (tweens move interface objects).
    Vec3 lp = child->transform().localPosition();
    local.x += lp.x;
    local.y += lp.y;
    Vec3 s = child->transform().localScale();
    Vec2 p{local.x + local.w * pivot.x, local.y + local.h * pivot.y};
    // Scales about the pivot point p, which must stay where it is. With p.x = 100 and s.x = 2 the
    // offset is 100 - 200 = -100, so x = 100 maps to 100 and x = 150 maps to 200.
    Mapping own{{s.x, s.y}, {p.x - p.x * s.x, p.y - p.y * s.y}};
    // Applies the child's mapping first and the parent's second: scales multiply, and the child's
    // offset goes through the parent's scale and offset.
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
    if (rt) {
      rt->setCanvasRect(canvasRect);
      rt->setLocalRect(local);
    }
    // Added before its children are visited, so a parent is drawn first and its children land on
    // top of it.
    out.push_back({child,
                   canvasRect,
                   {std::abs(map.scale.x), std::abs(map.scale.y)},
                   alpha,
                   blocks,
                   parentClip});
    std::optional<Rect> clip = parentClip;
    // The mask limits only what is below it: the node pushed above still carries the parent's
    // clip. Nested masks intersect, so an inner one can't widen an outer one.
    if (enabledComponent<RectMask>(child)) {
      clip = parentClip ? intersect(*parentClip, canvasRect) : canvasRect;
    }
    // Children are laid out in the unscaled local rectangle; the scale travels in map alone,
    // otherwise it would be applied twice.
    visit(child, local, map, alpha, blocks, clip, out);
  }
}

}  // namespace

Canvas::~Canvas() {
  // Erasing finds nothing when onDisable has already removed this canvas, so both paths may run.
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
  // The sort is stable, so canvases with equal sortingOrder keep the order in which they were
  // enabled. It works on a copy, which leaves the registry alone and lets callers loop while
  // canvases register.
  std::stable_sort(list.begin(), list.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return list;
}

void Canvas::setScreenSize(int width, int height) {
  gScreenW = width;
  gScreenH = height;
}
int Canvas::screenWidth() {
  // Until a positive size has been set, 540 x 960 stands in, so the scale never becomes zero for
  // want of a screen.
  return gScreenW > 0 ? gScreenW : 540;
}
int Canvas::screenHeight() {
  return gScreenH > 0 ? gScreenH : 960;
}

float Canvas::scaleFactor(int w, int h) const {
  const float byWidth = referenceResolution.x > 0 ? w / referenceResolution.x : 1;
  const float byHeight = referenceResolution.y > 0 ? h / referenceResolution.y : 1;
  // With a 1536 x 2248 reference and a 768 x 2248 output, the ratios are 0.5 and 1: Width gives
  // 0.5, Height gives 1, and Expand takes the smaller, 0.5. A reference side of zero or less
  // counts as ratio 1 instead of being divided by.
  switch (match) {
    case Match::Width:
      return byWidth;
    case Match::Height:
      return byHeight;
    case Match::Expand:
      break;
  }
  return std::min(byWidth, byHeight);
}

Rect Canvas::canvasRect(int w, int h) const {
  // The matched side comes out as the reference and the other one varies: 768 x 1248 matched by
  // width has s = 0.5 and gives 1536 x 2496.
  float s = scaleFactor(w, h);
  return {0, 0, w / s, h / s};
}

void Canvas::layout(int w, int h, std::vector<Node>& out) const {
  // visit reads only the groups of children, so those on the canvas object and above it have to be
  // folded in here. The canvas object itself gets no Node.
  float alpha = CanvasGroup::effectiveAlpha(gameObject());
  bool blocks = CanvasGroup::effectiveBlocksRaycasts(gameObject());
  visit(gameObject(), canvasRect(w, h), Mapping{}, alpha, blocks, std::nullopt, out);
}

void Canvas::draw(Renderer& renderer) {
  int w = renderer.outputWidth(), h = renderer.outputHeight();
  std::vector<Node> nodes;
  layout(w, h, nodes);
  UiDrawContext ctx;
  ctx.renderer = &renderer;
  ctx.scale = scaleFactor(w, h);
  ctx.outputHeight = static_cast<float>(h);
  // Masks clip through the renderer's clip rectangle, inside whatever clip the pass had.
  const std::optional<Rect> passClip = renderer.clip();
  std::optional<Rect> current = passClip;
  bool changed = false;
  auto clipFor = [&](const Node& n) -> std::optional<Rect> {
    if (!n.clip) return passClip;
    // The clip's top left corner is at y + h in canvas space, where y points up; toOutput flips it
    // into the smallest output y.
    Vec2 tl = ctx.toOutput({n.clip->x, n.clip->y + n.clip->h});
    Rect out{tl.x, tl.y, n.clip->w * ctx.scale, n.clip->h * ctx.scale};
    return passClip ? intersect(*passClip, out) : out;
  };
  for (const Node& n : nodes) {
    if (n.alpha <= 0) continue;
    if (n.clip && (n.clip->w <= 0 || n.clip->h <= 0)) continue;
    std::optional<Rect> want = clipFor(n);
    // The renderer is told only when the clip differs from the last one set, so runs of nodes
    // under one mask share a single call.
    if (want.has_value() != current.has_value() ||
        (want && (want->x != current->x || want->y != current->y || want->w != current->w ||
                  want->h != current->h))) {
      renderer.setClip(want);
      current = want;
      changed = true;
    }
    ctx.alpha = n.alpha;
    ctx.elementScale = n.scale;
    for (const auto& c : n.object->components()) {
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) g->draw(ctx, n.rect);
    }
  }
  // Puts back the clip the pass came with, so a mask doesn't leak into whatever is drawn next.
  if (changed) renderer.setClip(passClip);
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
  // Only the scale is undone, with no flip, so the screen point has to be measured from the bottom
  // left like the node rectangles.
  Vec2 p = screen / s;
  std::vector<Node> nodes;
  layout(w, h, nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    // Alpha plays no part here: a fully transparent element still catches the pointer unless a
    // group turns blocksRaycasts off.
    if (!n.blocksRaycasts || !n.rect.contains(p)) continue;
    if (n.clip && !n.clip->contains(p)) continue;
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
    // The index rises in drawing order, so of two overlapping elements the one drawn on top has
    // the larger order.
    r.order = static_cast<int>(i);
    out.push_back(r);
  }
}

}  // namespace qv
