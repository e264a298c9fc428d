/*
 * Keeps one posed copy of shared skeleton data and turns it into quads. Bone and slot values start
 * at the set-up pose and can then be overwritten from outside. They become geometry in two steps:
 * updateWorldTransform chains the local transforms from parent to child, then collectQuads places
 * each slot's attachment with the result. A changed bone therefore moves no quad until
 * updateWorldTransform runs again. The bone and slot vectors share their indices with the data, so
 * resizing or reordering them would break the lookups here.
 */
#include "engine/anim/Skeleton.h"

#include <cassert>

namespace qv {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  assert(data_);
  bones_.resize(data_->bones().size());
  slots_.resize(data_->slots().size());
  defaultSkin_ = data_->findSkin("default");
  setToSetupPose();
  updateWorldTransform();
}

Skeleton::Bone* Skeleton::findBone(const std::string& name) {
  int i = data_->findBone(name);
  return i < 0 ? nullptr : &bones_[i];
}

Skeleton::Slot* Skeleton::findSlot(const std::string& name) {
  int i = data_->findSlot(name);
  return i < 0 ? nullptr : &slots_[i];
}

bool Skeleton::setSkin(const std::string& name) {
  if (name.empty()) {
    skin_ = nullptr;
    skinName_.clear();
    return true;
  }
  const SkinData* skin = data_->findSkin(name);
  if (!skin) return false;
  skin_ = skin;
  skinName_ = name;
  return true;
}

void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  const auto& bd = data_->bones();
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i].x = bd[i].x;
    bones_[i].y = bd[i].y;
    bones_[i].rotation = bd[i].rotation;
    bones_[i].scaleX = bd[i].scaleX;
    bones_[i].scaleY = bd[i].scaleY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  const auto& sd = data_->slots();
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].color = sd[i].color;
    slots_[i].attachment = sd[i].attachment;
  }
}

bool Skeleton::setAttachment(const std::string& slot, const std::string& attachment) {
  Slot* s = findSlot(slot);
  if (!s) return false;
  s->attachment = attachment;
  return true;
}

const AttachmentData* Skeleton::attachmentFor(int slot) const {
  const std::string& name = slots_[slot].attachment;
  if (name.empty()) return nullptr;
  // A name the active skin lacks falls through to the default skin, so a skin only has to list the
  // attachments it replaces.
  if (skin_) {
    if (const AttachmentData* a = skin_->find(slot, name)) return a;
  }
  return defaultSkin_ ? defaultSkin_->find(slot, name) : nullptr;
}

void Skeleton::updateWorldTransform() {
  const auto& bd = data_->bones();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const Bone& b = bones_[i];
    // With a parent at x = 10 turned by 90 degrees, a child at local x = 5 ends up at about (10,
    // 5).
    Affine2 local = Affine2::fromTrs(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    // Parents are always listed before their children, so their world transform is ready.
    bones_[i].world = bd[i].parent < 0 ? local : bones_[bd[i].parent].world * local;
  }
}

void Skeleton::collectQuads(std::vector<SkeletonQuad>& out) const {
  for (int slot : data_->drawOrder()) {
    const AttachmentData* a = attachmentFor(slot);
    if (!a) continue;
    const Color& c = slots_[slot].color;
    Color tint{c.r * color_.r, c.g * color_.g, c.b * color_.b, c.a * color_.a};
    if (tint.a <= 0) continue;
    Affine2 m = bones_[data_->slots()[slot].bone].world *
                Affine2::fromTrs(a->x, a->y, a->rotation, a->scaleX, a->scaleY);
    // Half sizes centre the attachment on its own origin: 40 by 20 spans (-20, -10) to (20, 10)
    // before the transform.
    float hw = a->width / 2, hh = a->height / 2;
    SkeletonQuad q;
    // Points into the skeleton data, so a quad must not outlive that data.
    q.region = &a->region;
    q.corners = {m.apply({-hw, -hh}), m.apply({hw, -hh}), m.apply({hw, hh}), m.apply({-hw, hh})};
    q.color = tint;
    q.slot = slot;
    out.push_back(q);
  }
}

}  // namespace qv
