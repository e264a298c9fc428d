#pragma once

#include <functional>
#include <vector>

namespace qv {

// A list of listeners an interface element calls (a button's click, a field's end of edit).
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  void addListener(Listener l) { listeners_.push_back(std::move(l)); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void invoke(Args... args) const {
    // A copy: a listener may add or remove listeners while the list runs.
    auto copy = listeners_;
    for (auto& l : copy)
      l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace qv
