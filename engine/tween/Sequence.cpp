/*
 * Places tweens and callbacks on a common timeline and plays them from one play head. The adding
 * calls keep entries_ sorted and stretch duration_; render turns the sequence's eased progress
 * into a time and moves the nested tweens there with goTo. Going forward fires callbacks as they
 * are passed, going back arms them again. Building has to be finished before the sequence starts.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace qv {

Sequence::Sequence() : Tween(0, {}, false) {
  setEase(Ease::Linear);
}

bool Sequence::canAdd(const std::shared_ptr<Tween>& tween) const {
  // position_ already grows during the delay, before started_ is set, so both are tested.
  if (started_ || position_ > 0) {
    Log::warning("tween sequence: cannot add to a sequence that has started");
    return false;
  }
  if (!tween) return false;  // a handle whose tween is gone: nothing to place
  if (tween.get() == this || tween->isNested() || tween->started_ || tween->position_ > 0 ||
      !tween->active_) {
    Log::warning("tween sequence: a tween can join one sequence, once, before it starts");
    return false;
  }
  // An infinite span would make duration_ infinite and leave no time for a later append.
  if (std::isinf(tween->fullSpan())) {
    Log::warning("tween sequence: an endlessly looping tween cannot be nested");
    return false;
  }
  return true;
}

// Expects a tween that passed canAdd. Its manager lets go of it first, so that it isn't advanced
// by two clocks. The full span is read once here: delay or loops changed afterwards don't move
// duration_.
void Sequence::add(double start, std::shared_ptr<Tween> tween) {
  if (tween->manager_) tween->manager_->release(tween.get());
  tween->manager_ = nullptr;
  tween->parent_ = weak_from_this();
  duration_ = std::max(duration_, start + tween->fullSpan());
  // upper_bound lands behind entries with the same start, which keeps them in the order they were
  // added.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), start,
                             [](double s, const Entry& e) { return s < e.start; });
  Entry entry;
  entry.start = start;
  entry.tween = std::move(tween);
  entries_.insert(at, std::move(entry));
  // Callbacks and appended intervals leave this alone, so a join after them still lines up with
  // the last tween.
  lastStart_ = start;
}

void Sequence::append(std::shared_ptr<Tween> tween) {
  if (canAdd(tween)) add(duration_, std::move(tween));
}

void Sequence::join(std::shared_ptr<Tween> tween) {
  if (canAdd(tween)) add(lastStart_, std::move(tween));
}

void Sequence::insert(float atTime, std::shared_ptr<Tween> tween) {
  if (canAdd(tween)) add(std::max(0.f, atTime), std::move(tween));
}

void Sequence::appendInterval(float seconds) {
  if (started_) {
    Log::warning("tween sequence: cannot add to a sequence that has started");
    return;
  }
  duration_ += std::max(0.f, seconds);
}

void Sequence::prependInterval(float seconds) {
  if (started_) {
    Log::warning("tween sequence: cannot add to a sequence that has started");
    return;
  }
  double s = std::max(0.f, seconds);
  // Shifting every entry by the same amount keeps the sort order; lastStart_ moves too, so join
  // still matches.
  for (Entry& e : entries_)
    e.start += s;
  lastStart_ += s;
  duration_ += s;
}

void Sequence::appendCallback(Callback cb) {
  insertCallback(static_cast<float>(duration_), cb);
}

void Sequence::insertCallback(float atTime, Callback cb) {
  if (started_) {
    Log::warning("tween sequence: cannot add to a sequence that has started");
    return;
  }
  double start = std::max(0.f, atTime);
  duration_ = std::max(duration_, start);
  auto at = std::upper_bound(entries_.begin(), entries_.end(), start,
                             [](double s, const Entry& e) { return s < e.start; });
  Entry entry;
  entry.start = start;
  entry.callback = std::move(cb);
  entries_.insert(at, std::move(entry));
}

void Sequence::render(float eased, float /*linear*/, int /*loop*/) {
  double target = std::clamp(static_cast<double>(eased), 0.0, 1.0) * duration_;
  // Equality counts as forward, so entries at time 0 are reached by the very first render.
  if (target >= time_) {
    time_ = target;
    // Entries are fixed once the sequence runs, so indices stay valid through callbacks.
    for (size_t i = 0; i < entries_.size() && active_; ++i) {
      Entry& e = entries_[i];
      if (e.tween) {
        if (e.tween->active_ && target + kTweenTimeEpsilon >= e.start) {
          e.tween->goTo(target - e.start);
        }
      } else if (!e.fired && target + kTweenTimeEpsilon >= e.start) {
        e.fired = true;
        fire(e.callback);
      }
    }
    return;
  }
  time_ = target;
  // Last to first, so where two tweens write the same value the earlier one writes last and its
  // value stands.
  for (size_t i = entries_.size(); i-- > 0 && active_;) {
    Entry& e = entries_[i];
    if (e.tween) {
      if (e.tween->active_) e.tween->goTo(std::max(0.0, target - e.start));
    } else if (target < e.start) {
      e.fired = false;  // passes again on the next forward play
    }
  }
}

void Sequence::resetChildren() {
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    if (e.tween) {
      if (e.tween->active_) e.tween->rewind();
    } else {
      e.fired = false;
    }
  }
  time_ = 0;
}

void Sequence::beginLoop(int /*loop*/) {
  // A Yoyo loop keeps time_ at the end, so its falling progress takes the backward branch of
  // render.
  if (loopType() != LoopType::Yoyo) resetChildren();
}

// Replaces the base version because the values belong to the nested tweens, which put back their
// own starts.
void Sequence::rewind() {
  resetPlayHead();
  resetChildren();
}

}  // namespace qv
