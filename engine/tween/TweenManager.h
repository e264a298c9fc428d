#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/TweenHandle.h"

namespace qv {

class Engine;

// Owns every top-level tween and advances them once per frame: game time for normal tweens, real
// time for unscaled ones. Tweens added while the manager is updating (say from a completion
// callback) start advancing on the next update. Finished auto-kill tweens and killed tweens are
// dropped after the update.
class TweenManager {
 public:
  TweenManager() = default;
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The manager the tween:: factories add to.
  static TweenManager& global();

  void update(float dt, float unscaledDt);

  // Ticks this manager from the engine's AfterUpdate hook, with the engine clock's game and real
  // frame times. One engine at a time: attaching to another leaves the first. The link goes by
  // itself when the engine is destroyed.
  void attach(Engine& engine);
  void detach();
  Engine* attachedEngine() const { return engine_; }
  // Attaches to Engine::current() unless already there (the tween:: factories call this, so the
  // running engine ticks tweens without any set-up).
  void attachToCurrentEngine();

  TweenHandle add(std::shared_ptr<Tween> tween);
  // Hands a tween over to a sequence: removes it from this manager; null when it is not here.
  std::shared_ptr<Tween> release(const Tween* tween);

  // Kills every top-level tween on this target (or linked to it). Returns how many.
  int killTweensOf(const std::weak_ptr<void>& token, bool complete = false);
  void killAll(bool complete = false);
  // Drops every tween without a single callback (tests, shutting down).
  void clear();
  // Top-level tweens still alive (nested ones count with their sequence).
  int activeCount() const;

 private:
  void compact();

  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::shared_ptr<Tween>> pending_;
  bool updating_ = false;
  Engine* engine_ = nullptr;
  int hookId_ = 0;
  uint64_t attachment_ = 0;  // which attach() the live hook belongs to
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qv
