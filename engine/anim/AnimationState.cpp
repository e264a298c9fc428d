#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"

namespace qv {

namespace {

// A listener that keeps queueing zero-length entries could spin forever within one update.
constexpr int kMaxStepsPerUpdate = 10000;

template <typename Key>
size_t keyAt(const std::vector<Key>& keys, float t) {
  // Index of the last key at or before t, or 0 when t is before the first.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const Key& k) { return time < k.time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin() - 1);
}

template <typename Key>
float blendFactor(const std::vector<Key>& keys, size_t i, float t) {
  if (i + 1 >= keys.size() || keys[i].curve == CurveType::Stepped || t <= keys[i].time) return 0;
  float span = keys[i + 1].time - keys[i].time;
  if (span <= 0) return 1;
  return std::min(1.f, (t - keys[i].time) / span);
}

Vec2 sampleVec2(const std::vector<Vec2Key>& keys, float t) {
  size_t i = keyAt(keys, t);
  float f = blendFactor(keys, i, t);
  Vec2 a{keys[i].x, keys[i].y};
  if (f <= 0) return a;
  Vec2 b{keys[i + 1].x, keys[i + 1].y};
  return a + (b - a) * f;
}

float sampleFloat(const std::vector<FloatKey>& keys, float t) {
  size_t i = keyAt(keys, t);
  float f = blendFactor(keys, i, t);
  if (f <= 0) return keys[i].value;
  return keys[i].value + (keys[i + 1].value - keys[i].value) * f;
}

Color sampleColor(const std::vector<ColorKey>& keys, float t) {
  size_t i = keyAt(keys, t);
  float f = blendFactor(keys, i, t);
  if (f <= 0) return keys[i].color;
  return Color::lerp(keys[i].color, keys[i + 1].color, f);
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

AnimationState::EntryPtr AnimationState::makeEntry(const std::string& name, bool loop,
                                                   float delay) {
  const AnimationData* anim = data_->findAnimation(name);
  if (!anim) {
    Log::error("animation \"" + name + "\" not found in skeleton \"" + data_->name() + "\"");
    return nullptr;
  }
  auto e = std::make_shared<TrackEntry>();
  e->animation = anim;
  e->loop = loop;
  e->delay = std::max(0.f, delay);
  return e;
}

TrackEntry* AnimationState::setAnimation(const std::string& name, bool loop) {
  EntryPtr e = makeEntry(name, loop, 0);
  if (!e) return nullptr;
  queue_.clear();
  emptyWait_ = 0;
  replaceCurrent(e);
  return e.get();
}

TrackEntry* AnimationState::addAnimation(const std::string& name, bool loop, float delay) {
  EntryPtr e = makeEntry(name, loop, delay);
  if (!e) return nullptr;
  if (queue_.empty()) {
    if (current_) {
      e->queuedPass = current_->pass;
    } else {
      emptyWait_ = 0;
    }
  }
  queue_.push_back(e);
  ++generation_;
  return e.get();
}

void AnimationState::clearTrack() {
  queue_.clear();
  EntryPtr old = std::move(current_);
  current_.reset();
  ++generation_;
  if (old) fire(endListeners_, old);
}

void AnimationState::replaceCurrent(EntryPtr next) {
  EntryPtr old = std::move(current_);
  current_ = next;
  ++generation_;
  if (old) fire(endListeners_, old);
  // An end listener may already have put something else on the track.
  if (current_ == next) fire(startListeners_, next);
}

void AnimationState::fire(const std::vector<EntryListener>& listeners, const EntryPtr& e) {
  // Copies keep the entry and the listener list alive while listeners change the track.
  EntryPtr keep = e;
  auto copy = listeners;
  for (auto& l : copy)
    l(*keep);
}

float AnimationState::switchTime(const TrackEntry& e, const TrackEntry& next) const {
  float d = e.animation->duration;
  if (!e.loop || d <= 0) return d + next.delay;
  return static_cast<float>(next.queuedPass + 1) * d + next.delay;
}

bool AnimationState::fireDue(const EntryPtr& e, float until, float switchAt) {
  const AnimationData& anim = *e->animation;
  const float d = anim.duration;
  const bool looping = e->loop && d > 0;
  const uint64_t gen = generation_;
  for (;;) {
    if (e->pass > 0 && (!looping || static_cast<float>(e->pass) * d >= switchAt)) return false;
    const float passStart = static_cast<float>(e->pass) * d;
    const float limit = std::min(until, switchAt);
    if (e->nextEvent < anim.events.size()) {
      const EventKey& key = anim.events[e->nextEvent];
      if (key.time > d) {  // past the end: never reached
        ++e->nextEvent;
        continue;
      }
      float t = passStart + key.time;
      if (t > limit) return false;
      ++e->nextEvent;
      e->trackTime = std::max(e->trackTime, t);
      EntryPtr keep = e;
      auto copy = eventListeners_;
      for (auto& l : copy)
        l(*keep, key.event);
      if (generation_ != gen) return true;
      continue;
    }
    float t = static_cast<float>(e->pass + 1) * d;
    if (t > limit) return false;
    ++e->pass;
    ++e->completedPasses;
    e->nextEvent = 0;
    e->trackTime = std::max(e->trackTime, t);
    fire(completeListeners_, e);
    if (generation_ != gen) return true;
  }
}

void AnimationState::update(float dt) {
  float remaining = std::max(0.f, dt * timeScale_);
  for (int step = 0; step < kMaxStepsPerUpdate; ++step) {
    if (!current_) {
      if (queue_.empty()) return;
      float need = queue_.front()->delay - emptyWait_;
      if (remaining < need) {
        emptyWait_ += remaining;
        return;
      }
      remaining -= std::max(0.f, need);
      emptyWait_ = 0;
      EntryPtr next = queue_.front();
      queue_.pop_front();
      replaceCurrent(next);
      continue;
    }
    EntryPtr e = current_;
    const float begun = e->trackTime;
    const float target = begun + remaining;
    const float switchAt =
        queue_.empty() ? std::numeric_limits<float>::infinity() : switchTime(*e, *queue_.front());
    const float until = std::min(target, switchAt);
    if (fireDue(e, until, switchAt)) {
      // A listener changed the track. A replaced entry hands over with a fresh start; a changed
      // queue is looked at again with the time that is left.
      if (current_ != e) return;
      remaining = std::max(0.f, target - e->trackTime);
      continue;
    }
    e->trackTime = std::max(e->trackTime, until);
    if (!queue_.empty() && target >= switchAt) {
      // A switch that fell due before this update (the entry was queued late) starts the next
      // entry now, not in the past.
      remaining = target - std::max(switchAt, begun);
      EntryPtr next = queue_.front();
      queue_.pop_front();
      replaceCurrent(next);
      continue;
    }
    return;
  }
  Log::warning("animation track: too many changes in one update, the rest waits for the next");
}

std::string AnimationState::currentAnimationName() const {
  return current_ ? current_->animation->name : std::string();
}

void AnimationState::apply(Skeleton& skeleton) const {
  skeleton.setBonesToSetupPose();
  if (!current_) return;
  const AnimationData& anim = *current_->animation;
  float d = anim.duration;
  float t = current_->trackTime;
  if (current_->loop && d > 0) {
    // The last frame of a pass, not the first of the next, once that pass has completed and no
    // further pass has begun (the entry is about to hand over).
    t = std::fmod(t, d);
    if (t == 0 && current_->trackTime > 0 && current_->pass > 0 &&
        static_cast<float>(current_->pass) * d >= current_->trackTime) {
      t = d;
    }
  } else {
    t = std::min(t, d);
  }
  auto& bones = skeleton.bones();
  const auto& setup = skeleton.data().bones();
  for (const BoneTimeline& tl : anim.bones) {
    auto& b = bones[tl.bone];
    if (!tl.translate.empty()) {
      Vec2 v = sampleVec2(tl.translate, t);
      b.x = setup[tl.bone].x + v.x;
      b.y = setup[tl.bone].y + v.y;
    }
    if (!tl.rotate.empty()) b.rotation = setup[tl.bone].rotation + sampleFloat(tl.rotate, t);
    if (!tl.scale.empty()) {
      Vec2 s = sampleVec2(tl.scale, t);
      b.scaleX = setup[tl.bone].scaleX * s.x;
      b.scaleY = setup[tl.bone].scaleY * s.y;
    }
  }
  auto& slots = skeleton.slots();
  for (const SlotTimeline& tl : anim.slots) {
    if (!tl.color.empty()) slots[tl.slot].color = sampleColor(tl.color, t);
    // Attachment keys change nothing before the first one.
    if (!tl.attachment.empty() && t >= tl.attachment.front().time) {
      slots[tl.slot].attachment = tl.attachment[keyAt(tl.attachment, t)].name;
    }
  }
}

}  // namespace qv
