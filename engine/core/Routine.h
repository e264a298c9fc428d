#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace qv {

struct RoutineTask;

// A stepwise routine: a C++20 coroutine started on a component with Component::startRoutine.
//
//   Routine blink(SpriteRenderer* s) {
//     for (int i = 0; i < 3; ++i) {
//       s->setEnabled(!s->enabled());
//       co_await WaitForSeconds(0.25f);
//     }
//   }
//   startRoutine(blink(sprite));
//
// The scheduler owns the coroutine frames; callers keep only a RoutineHandle.
// Timing rules (all exact to the frame under the virtual clock):
// - startRoutine runs the routine at once, up to its first wait.
// - A suspended routine is resumed in the routine phase of a frame (after update, see Engine),
//   never in the frame in which it suspended.
// - WaitForSeconds(t) awaited at game time T resumes on the first later frame whose game time
//   >= T + t. WaitForSecondsRealtime does the same on real time (unscaled).
// - NextFrame resumes in the next frame.
// - WaitUntil(p) / WaitWhile(p) continue at once if p already allows it; otherwise p is checked
//   once per frame in the routine phase, and the routine continues on the first frame it allows.
// - co_await other() runs the child routine at once, under the same owner, and continues the
//   parent in the same step in which the child finishes.
// - A routine stops (its frame is freed, locals destroyed) when its owner component is
//   destroyed, its object becomes inactive in the hierarchy, or it is stopped by handle.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting another routine from a routine: the child runs under the same owner.
  struct ChildAwaiter {
    Routine& child;
    bool await_ready() const noexcept { return child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() & { return ChildAwaiter{*this}; }
  ChildAwaiter operator co_await() && { return ChildAwaiter{*this}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

// Identifies a started routine; stays valid as a value after the routine ends (it then simply
// refers to nothing).
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

}  // namespace qv
