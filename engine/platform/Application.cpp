/*
 * Keeps the focus and pause flags and tells listeners when one flips. Both lists draw ids from one
 * counter, so an id names a single listener and removal can search both.
 */
#include "engine/platform/Application.h"

namespace qv {

int Application::onFocus(FlagListener listener) {
  int id = nextListener_++;
  focusListeners_.emplace_back(id, std::move(listener));
  return id;
}

int Application::onPause(FlagListener listener) {
  int id = nextListener_++;
  pauseListeners_.emplace_back(id, std::move(listener));
  return id;
}

void Application::removeListener(int id) {
  std::erase_if(focusListeners_, [id](const auto& l) { return l.first == id; });
  std::erase_if(pauseListeners_, [id](const auto& l) { return l.first == id; });
}

void Application::notifyFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // Copy: a listener may add another listener while we iterate.
  auto listeners = focusListeners_;
  // A listener removed during this loop is still called in this round, because the copy holds it.
  for (auto& [id, l] : listeners)
    l(focused);
}

void Application::notifyPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  auto listeners = pauseListeners_;
  for (auto& [id, l] : listeners)
    l(paused);
}

}  // namespace qv
