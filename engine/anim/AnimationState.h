#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace qv {

class Skeleton;

// One animation played (or waiting to play) on the track.
struct TrackEntry {
  const AnimationData* animation = nullptr;
  bool loop = false;
  float delay = 0;      // queued entries: seconds after the entry before finishes
  float trackTime = 0;  // seconds played since this entry started
  int completedPasses = 0;
  const std::string& name() const { return animation->name; }

  // Internal bookkeeping of which keyed moments have been reached.
  int pass = 0;          // the pass whose complete has not fired yet
  size_t nextEvent = 0;  // index into animation->events within `pass`
  int queuedPass = 0;    // pass of the entry before that was in progress when this was queued
};

// Plays one skeleton's animations on track 0: set, queue with delay, loop, and the start / event
// / complete / end notifications. Time advances only through update(); apply() poses a
// skeleton. Timing rules are in engine/anim/SKELETON.md.
class AnimationState {
 public:
  using EntryListener = std::function<void(const TrackEntry&)>;
  using EventListener = std::function<void(const TrackEntry&, const EventData&)>;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  // Plays `name` at once, replacing the current entry and dropping the queue. Null (and nothing
  // changes) for an unknown name.
  TrackEntry* setAnimation(const std::string& name, bool loop);
  // Queues `name` after the last queued entry (or the current one); see SKELETON.md for how
  // `delay` counts. Null for an unknown name.
  TrackEntry* addAnimation(const std::string& name, bool loop, float delay);
  // Ends the current entry and drops the queue.
  void clearTrack();

  void update(float dt);
  // Poses `skeleton` for the current entry: bones from their set-up pose plus the keys, slots
  // where the animation keys them.
  void apply(Skeleton& skeleton) const;

  const TrackEntry* current() const { return current_.get(); }
  // Name of the animation on track 0, empty when nothing plays.
  std::string currentAnimationName() const;
  size_t queuedCount() const { return queue_.size(); }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale; }

  void onStart(EntryListener l) { startListeners_.push_back(std::move(l)); }
  void onComplete(EntryListener l) { completeListeners_.push_back(std::move(l)); }
  void onEnd(EntryListener l) { endListeners_.push_back(std::move(l)); }
  void onEvent(EventListener l) { eventListeners_.push_back(std::move(l)); }

 private:
  using EntryPtr = std::shared_ptr<TrackEntry>;

  EntryPtr makeEntry(const std::string& name, bool loop, float delay);
  void replaceCurrent(EntryPtr next);
  float switchTime(const TrackEntry& e, const TrackEntry& next) const;
  // Fires the events and completes of `e` due up to `until` (and not past `switchAt`). True when
  // a listener changed the track, so the caller must look again.
  bool fireDue(const EntryPtr& e, float until, float switchAt);
  void fire(const std::vector<EntryListener>& listeners, const EntryPtr& e);

  std::shared_ptr<const SkeletonData> data_;
  EntryPtr current_;
  std::deque<EntryPtr> queue_;
  float emptyWait_ = 0;  // time waited on an empty track for the first queued entry
  float timeScale_ = 1;
  uint64_t generation_ = 0;  // bumped by every change of the track

  std::vector<EntryListener> startListeners_, completeListeners_, endListeners_;
  std::vector<EventListener> eventListeners_;
};

}  // namespace qv
