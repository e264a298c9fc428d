#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Affine2.h"
#include "engine/anim/SkeletonData.h"

namespace qv {

// One textured rectangle to draw for a slot: the atlas region and its corners in skeleton space
// (bottom-left, bottom-right, top-right, top-left of the region).
struct SkeletonQuad {
  const std::string* region = nullptr;
  std::array<Vec2, 4> corners;
  Color color;
  int slot = 0;
};

// A posed instance of SkeletonData: the current bone transforms, slot colours and attachments,
// and the active skin.
class Skeleton {
 public:
  struct Bone {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    Affine2 world;  // valid after updateWorldTransform
  };
  struct Slot {
    Color color;
    std::string attachment;  // attachment name; empty = nothing shown
  };

  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  Bone* findBone(const std::string& name);
  Slot* findSlot(const std::string& name);

  // Empty name: no skin, only "default" attachments. False (and nothing changes) when the
  // skeleton has no skin of that name.
  bool setSkin(const std::string& name);
  const std::string& skinName() const { return skinName_; }

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // False when the slot does not exist.
  bool setAttachment(const std::string& slot, const std::string& attachment);

  // The attachment slot `slot` shows now: looked up in the active skin, then in "default".
  const AttachmentData* attachmentFor(int slot) const;

  // Multiplies every slot colour (fading a whole figure).
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }

  void updateWorldTransform();
  // Quads of every visible slot in draw order, corners in skeleton space; call after
  // updateWorldTransform.
  void collectQuads(std::vector<SkeletonQuad>& out) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  const SkinData* skin_ = nullptr;
  const SkinData* defaultSkin_ = nullptr;
  std::string skinName_;
  Color color_;
};

}  // namespace qv
