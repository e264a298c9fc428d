/*
 * Walks the scene hierarchy and fills the render queue with quads and mask rectangles. visit()
 * carries the sort key of the enclosing groups down the tree, and seq_ numbers what it meets so
 * that ties keep walk order. Both collecting methods restart the queue and the counter.
 */
#include "engine/render/WorldRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteMask.h"

namespace qv {

void WorldRenderer::collect(Engine& engine) {
  queue_.clear();
  seq_ = 0;
  for (Scene* scene : engine.scenes().loadedScenes()) {
    for (GameObject* root : scene->rootObjects()) {
      if (root && root->activeInHierarchy() && !root->isDestroying()) visit(*root, SortKey{});
    }
  }
}

void WorldRenderer::collectBelow(GameObject& root, Renderer* renderer) {
  queue_.clear();
  queue_.setRenderer(renderer);
  seq_ = 0;
  for (Transform* child : root.transform().children()) {
    GameObject* g = child->gameObject();
    // Root's own active state is not checked, only that of its children.
    if (g->activeSelf() && !g->isDestroying()) visit(*g, SortKey{});
  }
  // The queue keeps no pointer to a renderer that may go away before the next pass.
  queue_.setRenderer(nullptr);
}

void WorldRenderer::visit(GameObject& object, SortKey groups) {
  for (const auto& c : object.components()) {
    // This returns before anything is collected, so the object's own renderers are left out too.
    if (c->enabled() && dynamic_cast<const DrawsOwnSubtree*>(c.get())) return;
  }
  const SortingLayers& layers = SortingLayers::instance();
  uint32_t seq = seq_++;
  for (const auto& c : object.components()) {
    auto* group = dynamic_cast<SortingGroup*>(c.get());
    if (group && group->enabled()) {
      // groups is this call's own copy, so the new level reaches the object's renderers and
      // children but not its siblings.
      groups.push({layers.rank(group->sortingLayerName), group->sortingOrder,
                   object.transform().position().z, seq});
      break;
    }
  }
  for (const auto& c : object.components()) {
    if (!c->enabled() || c->isDestroying()) continue;
    if (auto* r = dynamic_cast<RendererComponent*>(c.get())) {
      SortKey key = groups;
      key.push({layers.rank(r->sortingLayerName()), r->sortingOrder(),
                object.transform().position().z, seq_++});
      r->submit(queue_, key);
    } else if (auto* m = dynamic_cast<SpriteMask*>(c.get())) {
      queue_.addMask(m->worldRect());
    }
  }
  for (Transform* child : object.transform().children()) {
    GameObject* g = child->gameObject();
    // activeSelf is enough here, because the walk stops at an inactive parent.
    if (g->activeSelf() && !g->isDestroying()) visit(*g, groups);
  }
}

void WorldRenderer::render(Engine& engine, Renderer& renderer, const Camera& camera) {
  queue_.setRenderer(&renderer);
  collect(engine);
  queue_.draw(renderer, camera);
  queue_.setRenderer(nullptr);
}

}  // namespace qv
