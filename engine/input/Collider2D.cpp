/*
 * Keeps the shared list of enabled colliders and answers hit and sorting queries for them.
 * Enabling inserts a collider and disabling or destroying removes it. Hit tests go through the
 * transform to the shape's own containsLocal.
 */
#include "engine/input/Collider2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/SortingLayers.h"

namespace qv {

namespace {
std::vector<Collider2D*>& registry() {
  static std::vector<Collider2D*> colliders;
  return colliders;
}
int nextSequence = 1;
}  // namespace

Collider2D::Collider2D() : sequence_(nextSequence++) {}

Collider2D::~Collider2D() {
  // Erasing does nothing if onDisable has already removed it.
  std::erase(registry(), this);
}

const std::vector<Collider2D*>& Collider2D::all() {
  return registry();
}

void Collider2D::onEnable() {
  auto& r = registry();
  // Insert by sequence, so a collider that is enabled again returns to its old place: 2 goes
  // between 1 and 3.
  auto at = std::lower_bound(r.begin(), r.end(), this, [](Collider2D* a, Collider2D* b) {
    return a->sequence_ < b->sequence_;
  });
  r.insert(at, this);
}

void Collider2D::onDisable() {
  std::erase(registry(), this);
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
  Vec3 local = transform().inverseTransformPoint(Vec3(worldPoint.x, worldPoint.y, 0));
  // The offset comes off after the change to local space, so it turns and scales with the object.
  return containsLocal(Vec2(local.x, local.y) - offset_);
}

void Collider2D::setSorting(const std::string& layerName, int order) {
  // The rank is looked up once, here; a renderer's layer is looked up at each query.
  layerRank_ = SortingLayers::instance().rank(layerName);
  order_ = order;
}

// The first enabled renderer on the object (sprite, skeleton, ...) says where the object draws.
static const RendererComponent* rendererOf(const GameObject* object) {
  for (const auto& c : object->components()) {
    if (auto* r = dynamic_cast<const RendererComponent*>(c.get()); r && r->enabled()) return r;
  }
  return nullptr;
}

int Collider2D::sortingLayerRank() const {
  if (layerRank_) return *layerRank_;
  const RendererComponent* r = rendererOf(gameObject());
  return r ? SortingLayers::instance().rank(r->sortingLayerName()) : 0;
}

int Collider2D::sortingOrder() const {
  // A set layerRank_ also marks order_ as set, so layer and order come from the same source.
  if (layerRank_) return order_;
  const RendererComponent* r = rendererOf(gameObject());
  return r ? r->sortingOrder() : 0;
}

}  // namespace qv
