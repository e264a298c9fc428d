#pragma once

#include <SDL.h>

#include <vector>

#include "engine/app/InputQueue.h"

namespace qv {

// Turns SDL's events into InputEvents (see engine/render/README.md): window points become output
// pixels with y up, fingers get small ids in press order, mouse events SDL makes up from touches
// are dropped.
class SdlEventPump {
 public:
  struct Result {
    bool quit = false;
    bool resized = false;  // the caller re-reads the output size and calls setGeometry
    int focus = 0;         // +1 gained, -1 lost (the last change this pump)
    int pause = 0;         // +1 sent to the background, -1 back in the foreground
  };

  explicit SdlEventPump(InputQueue& queue) : queue_(queue) {}

  // Window size in points and output size in pixels (they differ on high-DPI displays).
  void setGeometry(int windowWidth, int windowHeight, int outputWidth, int outputHeight);
  // Reads every waiting SDL event.
  Result pump();
  // One event; public so tests can feed SDL events without a window.
  void translate(const SDL_Event& event, Result& result);

 private:
  Vec2 windowToScreen(float x, float y) const;
  Vec2 normalizedToScreen(float x, float y) const;
  int fingerIndex(SDL_FingerID id, bool allocate);

  InputQueue& queue_;
  int windowWidth_ = 1, windowHeight_ = 1, outputWidth_ = 1, outputHeight_ = 1;
  std::vector<SDL_FingerID> fingers_;  // index = pointer id
  std::vector<bool> fingerUsed_;
  Vec2 lastMouse_;
};

}  // namespace qv
