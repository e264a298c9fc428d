#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace qv {

// Set-up data of a skeleton, read from our skeleton JSON (engine/anim/SKELETON.md). Immutable
// once loaded and shared by every Skeleton and AnimationState made from it.

struct BoneData {
  std::string name;
  int parent = -1;  // index of a bone listed earlier; -1 for the root
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  std::string attachment;  // shown in the set-up pose; empty = nothing
  int order = 0;
};

struct AttachmentData {
  std::string region;  // atlas frame name
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float width = 1, height = 1;
};

struct SkinData {
  std::string name;
  // One map per slot (by slot index): attachment name -> attachment.
  std::vector<std::map<std::string, AttachmentData>> attachments;
  const AttachmentData* find(int slot, const std::string& name) const;
};

enum class CurveType { Linear, Stepped };

struct Vec2Key {
  float time = 0;
  float x = 0, y = 0;
  CurveType curve = CurveType::Linear;
};
struct FloatKey {
  float time = 0;
  float value = 0;
  CurveType curve = CurveType::Linear;
};
struct ColorKey {
  float time = 0;
  Color color;
  CurveType curve = CurveType::Linear;
};
struct AttachmentKey {
  float time = 0;
  std::string name;  // empty = hide the slot's attachment
};

struct BoneTimeline {
  int bone = 0;
  std::vector<Vec2Key> translate;
  std::vector<FloatKey> rotate;
  std::vector<Vec2Key> scale;
};

struct SlotTimeline {
  int slot = 0;
  std::vector<ColorKey> color;
  std::vector<AttachmentKey> attachment;
};

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct EventKey {
  float time = 0;
  EventData event;  // the declared defaults with this key's overrides applied
};

struct AnimationData {
  std::string name;
  float duration = 0;
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
  std::vector<EventKey> events;  // by time; keys at the same time keep their file order
};

class SkeletonData {
 public:
  // Null with a message naming the offending place in `error` when the text is not a valid
  // skeleton.
  static std::shared_ptr<const SkeletonData> loadFromJson(const std::string& text,
                                                          std::string* error);
  static std::shared_ptr<const SkeletonData> loadFromFile(const std::filesystem::path& file,
                                                          std::string* error);

  const std::string& name() const { return name_; }
  const std::string& atlas() const { return atlas_; }
  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<SkinData>& skins() const { return skins_; }
  const std::vector<AnimationData>& animations() const { return animations_; }
  const std::vector<EventData>& events() const { return events_; }
  // Slot indices from back to front.
  const std::vector<int>& drawOrder() const { return drawOrder_; }

  int findBone(const std::string& name) const;
  int findSlot(const std::string& name) const;
  const SkinData* findSkin(const std::string& name) const;
  const AnimationData* findAnimation(const std::string& name) const;

 private:
  friend class SkeletonJsonReader;
  std::string name_, atlas_;
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<SkinData> skins_;
  std::vector<AnimationData> animations_;
  std::vector<EventData> events_;
  std::vector<int> drawOrder_;
};

}  // namespace qv
