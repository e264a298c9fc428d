/*
 * Parses skeleton JSON, checks it and builds the immutable data that skeletons and animation
 * tracks share. Names in the document are resolved to indices while loading, so posing and drawing
 * can index bones and slots directly. The reader works section by section, each relying on the
 * ones before it, and reports the first problem by throwing an error that carries the path of the
 * offending element. loadFromJson turns that into a null result and a message; loadFromFile adds
 * the file name and logs it. Afterwards the lookups search the finished lists by name.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace qv {

using nlohmann::json;

// The result points into this skin's own map and lives only as long as the skin. A slot index out
// of range counts as not found.
const AttachmentData* SkinData::find(int slot, const std::string& name) const {
  if (slot < 0 || slot >= static_cast<int>(attachments.size())) return nullptr;
  auto it = attachments[slot].find(name);
  return it == attachments[slot].end() ? nullptr : &it->second;
}

namespace {

// Used only to leave the nested readers at once; loadFromJson catches it, so callers of the loader
// see a message and not this type.
struct LoadError {
  std::string message;
};

// Being marked as not returning lets a function such as parseCurve end on a call to it without a
// return value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw LoadError{where + ": " + what};
}

// A missing key and an explicit null both give the fallback, but a value of another type is an
// error and is not replaced by it.
float number(const json& obj, const char* key, float fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  if (!it->is_number()) fail(where, std::string("\"") + key + "\" must be a number");
  return it->get<float>();
}

// `required` demands only that the key is present and not null; an empty string passes. An
// optional key that is absent also reads as empty, so callers cannot tell those two cases apart.
std::string text(const json& obj, const char* key, const std::string& where, bool required) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) {
    if (required) fail(where, std::string("\"") + key + "\" is missing");
    return "";
  }
  if (!it->is_string()) fail(where, std::string("\"") + key + "\" must be a string");
  return it->get<std::string>();
}

// Returns a reference into the document, or to a static empty object when the key is absent or
// null. The static keeps that reference valid after the call, so callers can loop over an optional
// section without testing for it.
const json& objectAt(const json& obj, const char* key, const std::string& where) {
  static const json kEmpty = json::object();
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return kEmpty;
  if (!it->is_object()) fail(where, std::string("\"") + key + "\" must be an object");
  return *it;
}

// Same contract as objectAt, with an empty array standing in for an absent one.
const json& arrayAt(const json& obj, const char* key, const std::string& where) {
  static const json kEmpty = json::array();
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return kEmpty;
  if (!it->is_array()) fail(where, std::string("\"") + key + "\" must be an array");
  return *it;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The leading # is optional and alpha defaults to 255: "#FF8000" gives 255, 128, 0, 255, because
// the digits 8 and 0 make 8 * 16 + 0 = 128.
Color parseColor(const std::string& hex, const std::string& where) {
  std::string s = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
  if (s.size() != 6 && s.size() != 8) fail(where, "colour \"" + hex + "\" is not RRGGBB[AA]");
  uint8_t c[4] = {255, 255, 255, 255};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) fail(where, "colour \"" + hex + "\" is not hexadecimal");
    c[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color::fromRgba8(c[0], c[1], c[2], c[3]);
}

CurveType parseCurve(const json& key, const std::string& where) {
  std::string curve = text(key, "curve", where, false);
  if (curve.empty() || curve == "linear") return CurveType::Linear;
  if (curve == "stepped") return CurveType::Stepped;
  fail(where, "unknown curve \"" + curve + "\" (linear or stepped)");
}

// Walks a timeline's keys, checking that each is an object with a time that never goes back.
template <typename Fn>
void forKeys(const json& keys, const std::string& where, float& lastTime, Fn&& fn) {
  if (!keys.is_array()) fail(where, "keys must be an array");
  float previous = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    const json& key = keys[i];
    if (!key.is_object()) fail(at, "a key must be an object");
    // An omitted time means 0, so leaving it out after a key at 0.5 fails below as going
    // backwards.
    float time = number(key, "time", 0, at);
    if (time < 0) fail(at, "time is negative");
    // The binary search in keyAt needs ascending times. Equal times are allowed and make a jump:
    // with keys at 0, 1 and 1, sampling at 1 picks the last one.
    if (i > 0 && time < previous) fail(at, "time goes backwards");
    previous = time;
    // The caller passes the same variable for all timelines of an animation, so it ends as the
    // latest key time among them.
    lastTime = std::max(lastTime, time);
    fn(key, time, at);
  }
}

}  // namespace

// Stateless builder that fills the SkeletonData it is given in place. Its steps throw on bad input
// and may leave that object half filled, so it must be dropped after a failure.
class SkeletonJsonReader {
 public:
  static void read(const json& doc, SkeletonData& out) {
    if (!doc.is_object()) fail("skeleton", "the document must be a JSON object");
    // A document without a format entry is read as format 1.
    if (doc.contains("format") && number(doc, "format", 1, "skeleton") != 1.f) {
      fail("skeleton", "unsupported format (expected 1)");
    }
    out.name_ = text(doc, "name", "skeleton", false);
    out.atlas_ = text(doc, "atlas", "skeleton", false);
    // The order matters: slots look up bones, skins are sized by the slot count, and animations
    // look up bones, slots and declared events.
    readBones(doc, out);
    readSlots(doc, out);
    readEvents(doc, out);
    readSkins(doc, out);
    readAnimations(doc, out);
  }

 private:
  static void readBones(const json& doc, SkeletonData& out) {
    const json& bones = arrayAt(doc, "bones", "skeleton");
    if (bones.empty()) fail("bones", "a skeleton needs at least one bone");
    for (size_t i = 0; i < bones.size(); ++i) {
      std::string at = "bones[" + std::to_string(i) + "]";
      const json& b = bones[i];
      if (!b.is_object()) fail(at, "a bone must be an object");
      BoneData bone;
      bone.name = text(b, "name", at, true);
      // The list is still growing, so this search sees only the bones read so far. The parent
      // lookup below depends on the same thing: a parent listed later in the document is rejected.
      // That gives the parent-before-child order which updateWorldTransform needs to finish in a
      // single pass.
      if (out.findBone(bone.name) >= 0) fail(at, "bone \"" + bone.name + "\" appears twice");
      std::string parent = text(b, "parent", at, false);
      if (!parent.empty()) {
        bone.parent = out.findBone(parent);
        if (bone.parent < 0) fail(at, "parent \"" + parent + "\" is not a bone listed before");
      } else if (i > 0) {
        // The first bone cannot name a parent, since none is listed yet, and later ones must. Each
        // skeleton therefore has exactly one root, at index 0.
        fail(at, "only the first bone may have no parent");
      }
      bone.x = number(b, "x", 0, at);
      bone.y = number(b, "y", 0, at);
      bone.rotation = number(b, "rotation", 0, at);
      bone.scaleX = number(b, "scaleX", 1, at);
      bone.scaleY = number(b, "scaleY", 1, at);
      out.bones_.push_back(bone);
    }
  }

  static void readSlots(const json& doc, SkeletonData& out) {
    const json& slots = arrayAt(doc, "slots", "skeleton");
    for (size_t i = 0; i < slots.size(); ++i) {
      std::string at = "slots[" + std::to_string(i) + "]";
      const json& s = slots[i];
      if (!s.is_object()) fail(at, "a slot must be an object");
      SlotData slot;
      slot.name = text(s, "name", at, true);
      if (out.findSlot(slot.name) >= 0) fail(at, "slot \"" + slot.name + "\" appears twice");
      std::string bone = text(s, "bone", at, true);
      slot.bone = out.findBone(bone);
      if (slot.bone < 0) fail(at, "bone \"" + bone + "\" does not exist");
      std::string color = text(s, "color", at, false);
      if (!color.empty()) slot.color = parseColor(color, at);
      slot.attachment = text(s, "attachment", at, false);
      // Read as a float and cut to a whole number, so 1.9 counts as 1.
      slot.order = static_cast<int>(number(s, "order", 0, at));
      out.slots_.push_back(slot);
      out.drawOrder_.push_back(static_cast<int>(i));
    }
    // Sorts slot indices and leaves the slots in place, because skins and timelines refer to slots
    // by index. Stability keeps document order among equals: orders 5, 0, 5 give the draw order 1,
    // 0, 2.
    std::stable_sort(out.drawOrder_.begin(), out.drawOrder_.end(),
                     [&](int a, int b) { return out.slots_[a].order < out.slots_[b].order; });
  }

  static void readEvents(const json& doc, SkeletonData& out) {
    for (auto& [name, e] : objectAt(doc, "events", "skeleton").items()) {
      std::string at = "events." + name;
      if (!e.is_object()) fail(at, "an event must be an object");
      EventData ev;
      ev.name = name;
      // These values are defaults, which a single key on an animation's event timeline can
      // override.
      ev.intValue = static_cast<int>(number(e, "int", 0, at));
      ev.floatValue = number(e, "float", 0, at);
      ev.stringValue = text(e, "string", at, false);
      out.events_.push_back(ev);
    }
  }

  static void readSkins(const json& doc, SkeletonData& out) {
    for (auto& [skinName, skinJson] : objectAt(doc, "skins", "skeleton").items()) {
      std::string at = "skins." + skinName;
      if (!skinJson.is_object()) fail(at, "a skin must be an object");
      SkinData skin;
      skin.name = skinName;
      // One map per slot, indexed like the slot list, so a slot this skin does not mention simply
      // has an empty map.
      skin.attachments.resize(out.slots_.size());
      for (auto& [slotName, slotJson] : skinJson.items()) {
        std::string slotAt = at + "." + slotName;
        int slot = out.findSlot(slotName);
        if (slot < 0) fail(slotAt, "slot \"" + slotName + "\" does not exist");
        if (!slotJson.is_object()) fail(slotAt, "must map attachment names to attachments");
        for (auto& [attName, a] : slotJson.items()) {
          std::string attAt = slotAt + "." + attName;
          if (!a.is_object()) fail(attAt, "an attachment must be an object");
          AttachmentData att;
          att.region = text(a, "region", attAt, true);
          att.x = number(a, "x", 0, attAt);
          att.y = number(a, "y", 0, attAt);
          att.rotation = number(a, "rotation", 0, attAt);
          att.scaleX = number(a, "scaleX", 1, attAt);
          att.scaleY = number(a, "scaleY", 1, attAt);
          att.width = number(a, "width", 0, attAt);
          att.height = number(a, "height", 0, attAt);
          // Both sizes default to 0 above, so leaving either out is an error too.
          if (!(att.width > 0 && att.height > 0)) fail(attAt, "width and height must be > 0");
          skin.attachments[slot][attName] = att;
        }
      }
      out.skins_.push_back(std::move(skin));
    }
  }

  static void readAnimations(const json& doc, SkeletonData& out) {
    for (auto& [animName, a] : objectAt(doc, "animations", "skeleton").items()) {
      std::string at = "animations." + animName;
      if (!a.is_object()) fail(at, "an animation must be an object");
      AnimationData anim;
      anim.name = animName;
      // Collects the latest key time over bones, slots and events. If the bone keys end at 0.8 and
      // an event sits at 1.2, the default duration is 1.2.
      float last = 0;
      for (auto& [boneName, bj] : objectAt(a, "bones", at).items()) {
        std::string boneAt = at + ".bones." + boneName;
        BoneTimeline tl;
        tl.bone = out.findBone(boneName);
        if (tl.bone < 0) fail(boneAt, "bone \"" + boneName + "\" does not exist");
        if (!bj.is_object()) fail(boneAt, "must be an object");
        forKeys(arrayAt(bj, "translate", boneAt), boneAt + ".translate", last,
                [&](const json& k, float t, const std::string& w) {
                  // Translate keys are offsets added to the set-up position, so an omitted axis
                  // defaults to 0 and leaves the bone where it was.
                  tl.translate.push_back(
                      {t, number(k, "x", 0, w), number(k, "y", 0, w), parseCurve(k, w)});
                });
        forKeys(arrayAt(bj, "rotate", boneAt), boneAt + ".rotate", last,
                [&](const json& k, float t, const std::string& w) {
                  // Angles are added to the set-up rotation and blended as plain numbers, without
                  // seeking the shorter way round: 350 to 10 turns back through 180, whereas 350
                  // to 370 turns 20 degrees forward.
                  tl.rotate.push_back({t, number(k, "angle", 0, w), parseCurve(k, w)});
                });
        forKeys(
            arrayAt(bj, "scale", boneAt), boneAt + ".scale", last,
            [&](const json& k, float t, const std::string& w) {
              // Scale keys multiply the set-up scale, so the neutral default is 1 and not 0.
              tl.scale.push_back({t, number(k, "x", 1, w), number(k, "y", 1, w), parseCurve(k, w)});
            });
        anim.bones.push_back(std::move(tl));
      }
      for (auto& [slotName, sj] : objectAt(a, "slots", at).items()) {
        std::string slotAt = at + ".slots." + slotName;
        SlotTimeline tl;
        tl.slot = out.findSlot(slotName);
        if (tl.slot < 0) fail(slotAt, "slot \"" + slotName + "\" does not exist");
        if (!sj.is_object()) fail(slotAt, "must be an object");
        forKeys(
            arrayAt(sj, "color", slotAt), slotAt + ".color", last,
            [&](const json& k, float t, const std::string& w) {
              // The colour is required because it replaces the slot's colour outright; there is no
              // neutral value to fall back on.
              tl.color.push_back({t, parseColor(text(k, "color", w, true), w), parseCurve(k, w)});
            });
        forKeys(arrayAt(sj, "attachment", slotAt), slotAt + ".attachment", last,
                [&](const json& k, float t, const std::string& w) {
                  // A key without a name stores an empty one, which hides the slot's attachment
                  // from that time on. Names are not checked against the skins here; one that
                  // neither the active nor the default skin has shows nothing.
                  tl.attachment.push_back({t, text(k, "name", w, false)});
                });
        anim.slots.push_back(std::move(tl));
      }
      forKeys(arrayAt(a, "events", at), at + ".events", last,
              [&](const json& k, float t, const std::string& w) {
                std::string name = text(k, "name", w, true);
                auto it = std::find_if(out.events_.begin(), out.events_.end(),
                                       [&](const EventData& e) { return e.name == name; });
                if (it == out.events_.end()) fail(w, "event \"" + name + "\" is not declared");
                // Starts from a copy of the declared event, then overrides only what the key
                // gives. If the event declares int 1 and a key says int 3, that key carries 3 with
                // the declared float and string, and the declaration stays unchanged.
                EventKey key{t, *it};
                key.event.intValue = static_cast<int>(number(k, "int", it->intValue, w));
                key.event.floatValue = number(k, "float", it->floatValue, w);
                // text() has no fallback argument, so presence is tested first to keep the
                // declared string. An explicit null counts as present and clears it.
                if (k.contains("string")) key.event.stringValue = text(k, "string", w, false);
                anim.events.push_back(key);
              });
      // An explicit duration wins over the last key. If it is shorter, playback stops or wraps
      // there and events beyond it do not fire; if longer, the last keys hold until the end.
      anim.duration = number(a, "duration", last, at);
      if (anim.duration < 0) fail(at, "duration is negative");
      out.animations_.push_back(std::move(anim));
    }
  }
};

// Returns either complete data or null, never a partly read skeleton. `error` may be null and is
// written only on failure.
std::shared_ptr<const SkeletonData> SkeletonData::loadFromJson(const std::string& textIn,
                                                               std::string* error) {
  // Exceptions are turned off for parsing, so bad syntax comes back as a discarded value and is
  // handled apart from content errors.
  json doc = json::parse(textIn, nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = "skeleton: not valid JSON";
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  try {
    SkeletonJsonReader::read(doc, *data);
  } catch (const LoadError& e) {
    if (error) *error = e.message;
    return nullptr;
  } catch (const json::exception& e) {
    if (error) *error = std::string("skeleton: ") + e.what();
    return nullptr;
  }
  return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::loadFromFile(const std::filesystem::path& file,
                                                               std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read skeleton " + file.string();
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // A local string receives the reason, so it can be logged even when the caller passes no
  // `error`.
  std::string why;
  auto data = loadFromJson(ss.str(), &why);
  if (!data) {
    why = file.filename().string() + ": " + why;
    Log::error(why);
    if (error) *error = why;
  }
  return data;
}

// Linear search giving the index by which parents, slots and timelines refer to a bone, or -1.
// Callers must test for -1 before indexing. The reader also calls it on the unfinished list.
int SkeletonData::findBone(const std::string& name) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer refers to an element of this object, so whoever keeps it must keep the data alive
// too, as Skeleton does with its shared pointer.
const SkinData* SkeletonData::findSkin(const std::string& name) const {
  for (const auto& s : skins_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Track entries hold this pointer while they play, which works because the loaded data is handed
// out as const and its list does not change.
const AnimationData* SkeletonData::findAnimation(const std::string& name) const {
  for (const auto& a : animations_) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

}  // namespace qv
