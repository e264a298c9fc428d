/*
 * Passes control between nested coroutines and notes in a shared RoutineTask what a suspended one
 * waits for. An awaited child joins its parent's task and becomes its top; when it finishes,
 * control goes straight back to the parent. The wait types just fill in fields of the task, which
 * the scheduler reads later to decide whether to resume it.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace qv {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  // A routine that failed stops as a whole; the parent does not go on.
  if (p.continuation && p.task && !p.task->stopped) {
    p.task->top = p.continuation;
    return p.continuation;
  }
  // A root has no continuation, so its end lands here too: the no-op coroutine hands control back
  // to the caller of resume().
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::error("Routine stopped by an exception: " + what);
  // stop() just marks the task, as this frame is still executing. Final suspend then finds the
  // mark and does not enter the parent.
  if (task && task->scheduler) task->scheduler->stop(RoutineHandle{task->id});
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& cp = child.handle_.promise();
  cp.task = parent.promise().task;
  cp.continuation = parent;
  // The next resume must enter the child, since the parent stays suspended until the child ends.
  if (cp.task) cp.task->top = child.handle_;
  return child.handle_;
}

namespace {
RoutineTask& taskOf(Routine::Handle h) {
  RoutineTask* t = h.promise().task;
  // Every routine runs inside a task: started with startRoutine or awaited by one that was.
  if (!t) std::terminate();
  return *t;
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.wait = RoutineTask::Wait::GameTime;
  // Stored as an absolute time: 0.25 seconds awaited at game time 10 gives 10.25.
  t.until = t.scheduler->clock().gameTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  RoutineTask& t = taskOf(h);
  t.wait = RoutineTask::Wait::RealTime;
  t.until = t.scheduler->clock().realtimeSinceStartup() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  taskOf(h).wait = RoutineTask::Wait::Frame;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  RoutineTask& t = taskOf(h);
  t.wait = RoutineTask::Wait::Until;
  t.predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Routine::Handle h) {
  RoutineTask& t = taskOf(h);
  t.wait = RoutineTask::Wait::While;
  t.predicate = std::move(predicate);
}

}  // namespace qv
