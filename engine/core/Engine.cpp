/*
 * Runs each frame as a fixed sequence of hooks, starts, component updates and routines, and tracks
 * which engine is current. runFrame() makes this engine current and advances the clock, then
 * frameBody() runs the phases with the fixed step count the clock has just worked out. Code called
 * from these loops may change the lists being walked, so the loops work on a size taken
 * beforehand, a copy or a swapped-out queue, and a removed hook is only marked until the frame's
 * end.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace qv {

namespace {
Engine* gCurrent = nullptr;
// Live engines, oldest first: when the current one goes, the newest remaining one takes over.
std::vector<Engine*>& liveEngines() {
  // Built on first use, so an engine constructed during static initialisation finds the list
  // ready.
  static std::vector<Engine*> engines;
  return engines;
}
}  // namespace

Engine::Engine(Clock::Kind clockKind)
    : clock_(clockKind), routines_(clock_), scenes_(std::make_unique<SceneManager>(*this)) {
  liveEngines().push_back(this);
  gCurrent = this;
}

Engine::~Engine() {
  Engine* previous = gCurrent;
  gCurrent = this;  // objects' onDestroy may still ask for the engine
  routines_.clear();
  scenes_->destroyAll();
  // Cleared a second time because onDestroy() code run by destroyAll() may have started new
  // routines.
  routines_.clear();
  scenes_.reset();
  auto& live = liveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // With engines A, B and C made in that order and C current, destroying C makes B current, while
  // destroying A leaves C in place.
  gCurrent = previous != this ? previous : (live.empty() ? nullptr : live.back());
}

Engine* Engine::current() {
  return gCurrent;
}

void Engine::makeCurrent() {
  gCurrent = this;
}

void Engine::runFrame() {
  assert(!inFrame_ && "runFrame called from inside a frame");
  gCurrent = this;
  clock_.beginFrame();
  frameBody();
}

void Engine::runFrame(double dt) {
  assert(!inFrame_ && "runFrame called from inside a frame");
  gCurrent = this;
  clock_.beginFrame(dt);
  frameBody();
}

void Engine::runFrames(int count, double dt) {
  for (int i = 0; i < count; ++i)
    runFrame(dt);
}

int Engine::runUntil(const std::function<bool()>& done, double dt, int maxFrames) {
  int frames = 0;
  // The limit is tested first, so done() is not asked again after the last allowed frame. A result
  // equal to maxFrames therefore does not tell whether that frame met the condition.
  while (frames < maxFrames && !done()) {
    runFrame(dt);
    ++frames;
  }
  return frames;
}

void Engine::setPaused(bool paused) {
  if (paused == clock_.paused()) return;
  clock_.setPaused(paused);
  // A copy: a listener may add or remove listeners.
  auto listeners = pauseListeners_;
  for (auto& [id, fn] : listeners)
    fn(paused);
}

int Engine::addPauseListener(std::function<void(bool)> listener) {
  int id = nextPauseListener_++;
  pauseListeners_.emplace_back(id, std::move(listener));
  return id;
}

void Engine::removePauseListener(int id) {
  std::erase_if(pauseListeners_, [id](const auto& l) { return l.first == id; });
}

int Engine::addFrameHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void Engine::removeFrameHook(int id) {
  // Erasing here would shift the entries runHooks() is walking by index, so the hook is marked and
  // frameBody() erases it after the EndOfFrame hooks.
  for (auto& h : hooks_)
    if (h.id == id) h.removed = true;
}

void Engine::runHooks(FramePhase phase) {
  // Hooks added meanwhile run from the next frame; removed ones are skipped at once.
  size_t n = hooks_.size();
  for (size_t i = 0; i < n; ++i) {
    if (hooks_[i].removed || hooks_[i].phase != phase) continue;
    auto fn = hooks_[i].fn;  // the hook may add hooks (reallocating the list)
    fn();
  }
}

void Engine::runStarts() {
  std::vector<ObjRef<Component>> queue;
  // Empties startQueue_ before any start() runs, so components enabled by a start() go into the
  // fresh list and wait for the next frame.
  queue.swap(startQueue_);
  for (auto& ref : queue) {
    Component* c = ref.get();
    if (!c) continue;
    // Cleared before the checks, so a component passed over because it is disabled can be queued
    // again by its next enable().
    c->startQueued_ = false;
    if (c->started_ || c->isDestroying() || !c->enabled_ || !c->gameObject_->activeInHierarchy())
      continue;
    c->started_ = true;
    c->start();
  }
}

template <class Fn>
void Engine::forEachUpdating(Fn&& fn) {
  // Indexes, not iterators: hooks may create objects and components (they join next frame,
  // since they have not started).
  const auto& objects = scenes_->objects();
  size_t n = objects.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = objects[i].get();
    if (g->dead_) continue;
    size_t m = g->components_.size();
    // Activity is tested before every component, because a hook may deactivate its own object; the
    // remaining components are then skipped.
    for (size_t j = 0; j < m && g->activeInHierarchy_; ++j) {
      Component* c = g->components_[j].get();
      if (c->started_ && c->enabled_ && !c->isDestroying()) fn(*c);
    }
  }
}

void Engine::frameBody() {
  inFrame_ = true;
  runHooks(FramePhase::Input);
  runStarts();
  // Starting from an empty accumulator, two frames of 0.05 s run 2 and then 3 steps, since the
  // 0.01 s left over from the first carries into the second.
  for (int i = 0, n = clock_.fixedStepsThisFrame(); i < n; ++i) {
    clock_.beginFixedStep();
    forEachUpdating([](Component& c) { c.fixedUpdate(); });
    clock_.endFixedStep();
  }
  forEachUpdating([](Component& c) { c.update(); });
  routines_.step();
  runHooks(FramePhase::AfterUpdate);
  forEachUpdating([](Component& c) { c.lateUpdate(); });
  runHooks(FramePhase::Render);
  scenes_->endOfFrame();
  routines_.sweep();
  inFrame_ = false;
  runHooks(FramePhase::EndOfFrame);
  hooks_.erase(
      std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
      hooks_.end());
}

}  // namespace qv
