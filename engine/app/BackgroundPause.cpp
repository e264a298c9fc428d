/*
 * Keeps the engine's paused flag equal to "not in the foreground"; both listeners ignore their
 * argument and ask the application afresh.
 */
#include "engine/app/BackgroundPause.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace qv {

BackgroundPause::BackgroundPause(Engine& engine, Application& app) : engine_(engine), app_(app) {
  focusListener_ = app_.onFocus([this](bool) { apply(); });
  pauseListener_ = app_.onPause([this](bool) { apply(); });
  // Covers an app already in the background at construction.
  apply();
}

BackgroundPause::~BackgroundPause() {
  // The callbacks capture this, so they must not outlive it.
  app_.removeListener(focusListener_);
  app_.removeListener(pauseListener_);
}

void BackgroundPause::apply() {
  const bool pause = !app_.inForeground();
  if (pause == engine_.paused()) return;
  Log::info(pause ? "app: in the background, the game is paused"
                  : "app: in the foreground again, the game goes on");
  engine_.setPaused(pause);
}

}  // namespace qv
