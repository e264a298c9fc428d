#include "engine/platform/Application.h"

namespace qv {

void Application::notifyFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // Copy: a listener may add another listener while we iterate.
  auto listeners = focusListeners_;
  for (auto& l : listeners)
    l(focused);
}

void Application::notifyPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  auto listeners = pauseListeners_;
  for (auto& l : listeners)
    l(paused);
}

}  // namespace qv
