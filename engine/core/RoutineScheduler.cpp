/*
 * Keeps the list of started routines and moves each one forward when its wait is over. start()
 * runs a routine up to its first wait; step() then tests the waits once per call, resumes what is
 * ready and ends with a sweep. Stopping and freeing are separate: stop() sets a flag, and sweep()
 * later destroys the frame.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"

namespace qv {

namespace {
// Waits given as float seconds must not slip a frame through rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto task = std::make_unique<RoutineTask>();
  task->scheduler = this;
  task->id = nextId_++;
  task->owner = &owner;
  task->ownerLife = owner.lifeToken();
  task->root = h;
  task->top = h;
  h.promise().task = task.get();
  // The routine may start others while it runs and so make tasks_ reallocate; the task itself
  // stays put behind its unique_ptr.
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  ++owner.routineCount_;
  resume(*raw);
  return {raw->id};
}

void RoutineScheduler::resume(RoutineTask& task) {
  // The old wait is wiped before the coroutine runs, because its next await writes the new one
  // into the same fields.
  task.wait = RoutineTask::Wait::None;
  task.predicate = nullptr;
  task.suspendedFrame = clock_->frameCount();
  // While this is set, sweep() keeps the task, even if the routine stops itself.
  task.running = true;
  task.top.resume();
  task.running = false;
  if (task.root.done()) stop(RoutineHandle{task.id});
}

bool RoutineScheduler::ready(RoutineTask& task) const {
  if (clock_->frameCount() <= task.suspendedFrame) return false;
  // A paused engine holds every routine but those waiting on real time (the network's ping):
  // a routine counting frames or waiting for a state must not move on while the game stands.
  if (clock_->heldFrame() && task.wait != RoutineTask::Wait::RealTime) return false;
  switch (task.wait) {
    case RoutineTask::Wait::None:
    case RoutineTask::Wait::Frame:
      return true;
    case RoutineTask::Wait::GameTime:
      // With a target of 1.25, a frame at 1.2499995 already counts, since adding the epsilon gives
      // 1.2500005.
      return clock_->gameTime() + kTimeEpsilon >= task.until;
    case RoutineTask::Wait::RealTime:
      return clock_->realtimeSinceStartup() + kTimeEpsilon >= task.until;
    case RoutineTask::Wait::Until:
      return !task.predicate || task.predicate();
    case RoutineTask::Wait::While:
      return !task.predicate || !task.predicate();
  }
  return true;
}

RoutineTask* RoutineScheduler::findTask(uint64_t id) const {
  for (const auto& t : tasks_)
    if (t->id == id) return t.get();
  return nullptr;
}

void RoutineScheduler::stop(RoutineHandle handle) {
  RoutineTask* t = handle ? findTask(handle.id) : nullptr;
  if (!t || t->stopped) return;
  t->stopped = true;
  // The stopped check above makes this happen once per task. An expired token means the owner is
  // gone and its counter must not be touched.
  if (!t->ownerLife.expired()) --t->owner->routineCount_;
}

void RoutineScheduler::stopAll(const Component& owner) {
  for (const auto& t : tasks_)
    if (t->owner == &owner && !t->stopped && !t->ownerLife.expired()) stop(RoutineHandle{t->id});
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
  RoutineTask* t = handle ? findTask(handle.id) : nullptr;
  return t && !t->stopped && !t->ownerLife.expired();
}

int RoutineScheduler::count() const {
  int n = 0;
  for (const auto& t : tasks_)
    if (!t->stopped && !t->ownerLife.expired()) ++n;
  return n;
}

void RoutineScheduler::step() {
  // Routines started during this pass are appended past n. They have already run to their first
  // wait, so they are left for the next step.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.stopped) continue;
    if (t.ownerLife.expired()) {
      t.stopped = true;
      continue;
    }
    if (ready(t)) resume(t);
  }
  sweep();
}

void RoutineScheduler::sweep() {
  auto dead = [](const std::unique_ptr<RoutineTask>& t) {
    return !t->running && (t->stopped || t->ownerLife.expired());
  };
  if (std::none_of(tasks_.begin(), tasks_.end(), dead)) return;
  std::vector<std::unique_ptr<RoutineTask>> doomed;
  std::vector<std::unique_ptr<RoutineTask>> kept;
  kept.reserve(tasks_.size());
  for (auto& t : tasks_)
    (dead(t) ? doomed : kept).push_back(std::move(t));
  tasks_ = std::move(kept);
  // Freed after the list is consistent: a frame's locals may run code as they go.
  for (auto& t : doomed) {
    // Destroying the root also destroys children it holds as locals or temporaries, so nested
    // frames need no separate handling.
    Routine::Handle root = t->root;
    t->root = {};
    if (root) root.destroy();
  }
}

void RoutineScheduler::clear() {
  for (auto& t : tasks_)
    t->stopped = true;
  // Destructors of freed locals may add tasks, so the sweep repeats, up to 8 rounds.
  for (int guard = 0; guard < 8 && !tasks_.empty(); ++guard)
    sweep();
  tasks_.clear();
}

}  // namespace qv
