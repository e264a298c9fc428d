#pragma once

#include <vector>

#include "engine/app/InputEvent.h"

namespace qv {

// Events waiting for the frame's input step. The app's event pump appends everything SDL
// delivered since the last frame, then the frame's Input hook hands them to whoever consumes
// input (the interface's event system) with take(). Tests push synthetic events the same way.
class InputQueue {
 public:
  void push(InputEvent event) { events_.push_back(std::move(event)); }
  // Removes and returns the waiting events, oldest first.
  std::vector<InputEvent> take() {
    std::vector<InputEvent> out;
    out.swap(events_);
    return out;
  }
  const std::vector<InputEvent>& pending() const { return events_; }
  bool empty() const { return events_.empty(); }
  void clear() { events_.clear(); }

  // The queue the running app fills. One per process: there is one window.
  static InputQueue& main();

 private:
  std::vector<InputEvent> events_;
};

}  // namespace qv
