#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace qv {

class Clock;
class Component;

// One started routine: its root coroutine (owned), the innermost coroutine currently running
// (a nested child or the root), what it waits for, and its owner.
struct RoutineTask {
  enum class Wait { None, Frame, GameTime, RealTime, Until, While };

  class RoutineScheduler* scheduler = nullptr;
  uint64_t id = 0;
  Component* owner = nullptr;
  std::weak_ptr<void> ownerLife;
  Routine::Handle root;
  std::coroutine_handle<> top;
  Wait wait = Wait::None;
  double until = 0;
  uint64_t suspendedFrame = 0;
  std::function<bool()> predicate;
  bool running = false;
  bool stopped = false;
};

// Owns every running routine of one engine and resumes them once per frame (Engine's routine
// phase). Stopped routines are freed at the next safe point (never while they run).
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Clock& clock) : clock_(&clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle handle);
  void stopAll(const Component& owner);
  bool isRunning(RoutineHandle handle) const;
  // Running routines (not stopped, not finished).
  int count() const;

  // Resumes every routine whose wait is over; frees finished and stopped ones.
  void step();
  // Frees stopped and finished routines that are not running.
  void sweep();
  // Stops and frees everything (engine shutdown).
  void clear();

  const Clock& clock() const { return *clock_; }

 private:
  void resume(RoutineTask& task);
  bool ready(RoutineTask& task) const;
  RoutineTask* findTask(uint64_t id) const;

  Clock* clock_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t nextId_ = 1;
};

}  // namespace qv
