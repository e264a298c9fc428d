#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"

namespace qv {

TweenManager::~TweenManager() {
  detach();
  // Tweens die with their manager, without callbacks: their targets may be gone already.
  for (auto& t : tweens_) {
    if (t) t->manager_ = nullptr;
  }
  for (auto& t : pending_)
    t->manager_ = nullptr;
}

TweenManager& TweenManager::global() {
  static TweenManager manager;
  return manager;
}

void TweenManager::attach(Engine& engine) {
  if (engine_ == &engine) return;
  detach();
  // Lives inside the hook: when the engine is destroyed its hooks go, and this forgets it. The
  // manager may be gone first (statics at exit), hence the weak check.
  struct Link {
    TweenManager* manager;
    std::weak_ptr<int> managerAlive;
    uint64_t attachment;
    bool current() const { return !managerAlive.expired() && manager->attachment_ == attachment; }
    ~Link() {
      if (current()) manager->engine_ = nullptr;
    }
  };
  auto link = std::make_shared<Link>(this, alive_, ++attachment_);  // no temporary Link
  engine_ = &engine;
  hookId_ = engine.addFrameHook(FramePhase::AfterUpdate, [link, e = &engine] {
    // A paused engine's tweens stand: not even a zero-length one completes meanwhile.
    if (link->current() && !e->clock().heldFrame()) {
      link->manager->update(e->clock().deltaTime(), e->clock().unscaledDeltaTime());
    }
  });
}

void TweenManager::detach() {
  if (!engine_) return;
  engine_->removeFrameHook(hookId_);
  engine_ = nullptr;
  ++attachment_;
}

void TweenManager::attachToCurrentEngine() {
  Engine* current = Engine::current();
  if (current && current != engine_) attach(*current);
}

TweenHandle TweenManager::add(std::shared_ptr<Tween> tween) {
  tween->manager_ = this;
  TweenHandle handle(tween);
  (updating_ ? pending_ : tweens_).push_back(std::move(tween));
  return handle;
}

std::shared_ptr<Tween> TweenManager::release(const Tween* tween) {
  for (auto& slot : tweens_) {
    if (slot.get() == tween) {
      auto owned = std::move(slot);  // the slot stays (null) until compaction
      owned->manager_ = nullptr;
      return owned;
    }
  }
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [tween](const auto& t) { return t.get() == tween; });
  if (it == pending_.end()) return nullptr;
  auto owned = std::move(*it);
  pending_.erase(it);
  owned->manager_ = nullptr;
  return owned;
}

void TweenManager::update(float dt, float unscaledDt) {
  assert(!updating_ && "TweenManager::update called from a tween callback");
  if (updating_) return;
  updating_ = true;
  // By index: callbacks may add tweens (to pending_) or release them (nulling a slot).
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<Tween> t = tweens_[i];
    if (!t || !t->isActive()) continue;
    if (!t->targetAlive()) {
      t->killSilently();
      continue;
    }
    t->update(t->unscaled() ? unscaledDt : dt);
    if (t->isActive() && t->isComplete() && t->autoKill()) t->kill();
  }
  updating_ = false;
  compact();
}

void TweenManager::compact() {
  std::erase_if(tweens_, [](const auto& t) { return !t || !t->isActive(); });
  for (auto& t : pending_)
    tweens_.push_back(std::move(t));
  pending_.clear();
}

int TweenManager::killTweensOf(const std::weak_ptr<void>& token, bool complete) {
  int killed = 0;
  // Only the tweens alive now: one made by an onKill callback survives.
  auto sweep = [&](std::vector<std::shared_ptr<Tween>>& list) {
    for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
      std::shared_ptr<Tween> t = list[i];
      if (t && t->isActive() && t->sameTarget(token)) {
        t->kill(complete);
        ++killed;
      }
    }
  };
  sweep(tweens_);
  sweep(pending_);
  if (!updating_) compact();
  return killed;
}

void TweenManager::killAll(bool complete) {
  // Only the tweens alive now: one made by an onKill callback survives.
  auto sweep = [&](std::vector<std::shared_ptr<Tween>>& list) {
    for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
      std::shared_ptr<Tween> t = list[i];
      if (t) t->kill(complete);
    }
  };
  sweep(tweens_);
  sweep(pending_);
  if (!updating_) compact();
}

void TweenManager::clear() {
  for (auto& t : tweens_) {
    if (t) t->killSilently();
  }
  for (auto& t : pending_)
    t->killSilently();
  if (!updating_) compact();
}

int TweenManager::activeCount() const {
  auto count = [](const auto& list) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& t) { return t && t->isActive(); }));
  };
  return count(tweens_) + count(pending_);
}

}  // namespace qv
