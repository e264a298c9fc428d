/*
 * Computes world values by walking the parent chain on each call. Nothing is cached, so a local
 * change shows at the next read, at a cost that grows with depth. Setters of world values turn
 * them into local ones through the parent. The hierarchy is held on two sides, parent_ and the
 * parent's children_ (or the scene's roots_ for a root), and setParent keeps both in step through
 * detachFromSiblings and attachLast.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace qv {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
}

// Builds the local matrix (scale, then rotate, then move) and applies the parent's on top. With a
// parent at (10, 0), turned 90 degrees and scaled by 2, a child at local (1, 0) lands at (10, 2).
Transform::Affine Transform::worldAffine() const {
  float r = localEuler_.z * kDegToRad;
  float cs = std::cos(r), sn = std::sin(r);
  Affine l;
  l.a = cs * localScale_.x;
  l.b = sn * localScale_.x;
  l.c = -sn * localScale_.y;
  l.d = cs * localScale_.y;
  l.tx = localPosition_.x;
  l.ty = localPosition_.y;
  l.z = localPosition_.z;
  l.sz = localScale_.z;
  if (!parent_) return l;
  Affine p = parent_->worldAffine();
  Affine w;
  w.a = p.a * l.a + p.c * l.b;
  w.b = p.b * l.a + p.d * l.b;
  w.c = p.a * l.c + p.c * l.d;
  w.d = p.b * l.c + p.d * l.d;
  w.tx = p.a * l.tx + p.c * l.ty + p.tx;
  w.ty = p.b * l.tx + p.d * l.ty + p.ty;
  w.z = p.z + p.sz * l.z;
  w.sz = p.sz * l.sz;
  return w;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  Affine w = worldAffine();
  return {w.tx, w.ty, w.z};
}

void Transform::setPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}

// Adds degrees without wrapping, so 20 under a parent at 350 reads 370. setEulerAngles subtracts
// the same sum.
Vec3 Transform::eulerAngles() const {
  Vec3 e = localEuler_;
  for (Transform* p = parent_; p; p = p->parent_)
    e += p->localEuler_;
  return e;
}

void Transform::setEulerAngles(Vec3 worldDegrees) {
  localEuler_ = parent_ ? worldDegrees - parent_->eulerAngles() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  Affine w = worldAffine();
  return {w.a * local.x + w.c * local.y + w.tx, w.b * local.x + w.d * local.y + w.ty,
          w.z + w.sz * local.z};
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Affine w = worldAffine();
  // The determinant of the 2x2 part; dividing by it undoes rotation and scale together, once the
  // translation is taken off.
  float det = w.a * w.d - w.b * w.c;
  float dx = world.x - w.tx, dy = world.y - w.ty;
  Vec3 out;
  // A zero scale has no inverse; the origin is the only sensible answer.
  if (std::fabs(det) > 1e-12f) {
    out.x = (w.d * dx - w.c * dy) / det;
    out.y = (-w.b * dx + w.a * dy) / det;
  }
  if (std::fabs(w.sz) > 1e-12f) out.z = (world.z - w.z) / w.sz;
  return out;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_)
    t = t->parent_;
  return t;
}

// Starts at this transform, so it counts as a child of itself. setParent relies on that to refuse
// itself as parent.
bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

namespace {
template <class V, class T>
int indexIn(const V& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}
template <class V, class T>
void moveTo(V& v, T* item, int index) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it == v.end()) return;
  v.erase(it);
  // Clamp after the erase, when the list is one shorter: of three items, the first moved to index
  // 2 goes to the end. Huge indices, as from setAsLastSibling, end up last too.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, item);
}
}  // namespace

// A root is looked up among its scene's roots; without a scene the index is 0.
int Transform::siblingIndex() const {
  if (parent_) return indexIn(parent_->children_, this);
  Scene* s = gameObject_->scene();
  return s ? indexIn(s->roots_, gameObject_) : 0;
}

void Transform::setSiblingIndex(int index) {
  if (parent_) {
    moveTo(parent_->children_, this, index);
  } else if (Scene* s = gameObject_->scene()) {
    moveTo(s->roots_, gameObject_, index);
  }
}

// Picks the list by the current parent_ and scene, so it must run before either changes.
void Transform::detachFromSiblings() {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  } else if (Scene* s = gameObject_->scene()) {
    auto& v = s->roots_;
    v.erase(std::remove(v.begin(), v.end(), gameObject_), v.end());
  }
}

void Transform::attachLast() {
  if (parent_)
    parent_->children_.push_back(this);
  else if (Scene* s = gameObject_->scene())
    s->roots_.push_back(gameObject_);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->isChildOf(this)) {
    Log::error("Cannot make \"" + gameObject_->name() + "\" a child of itself or of its own child");
    return;
  }
  // Read the world values while the old parent chain is still in place; they depend on parent_.
  Vec3 worldPos = position();
  Vec3 worldEuler = eulerAngles();
  Vec3 worldScale = lossyScale();

  detachFromSiblings();
  parent_ = parent;
  if (parent) {
    Scene* target = parent->gameObject_->scene();
    // Change scene before attachLast. With a null parent the object keeps its scene and joins the
    // roots there.
    if (target != gameObject_->scene()) gameObject_->setSceneRecursive(target);
  }
  attachLast();

  if (worldPositionStays) {
    setPosition(worldPos);
    setEulerAngles(worldEuler);
    Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    // World scale 6 under a parent scale of 2 gives local 3. Under a scale near zero the world
    // value is stored undivided.
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  gameObject_->refreshActive();
}

// Takes one name per round, and the first child of that name wins; a later sibling with the same
// name is not tried if the rest of the path fails. An empty path gives null, and "a/" finds the
// same child as "a".
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject_->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace qv
