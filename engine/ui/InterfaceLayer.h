#pragma once

#include "engine/input/EventSystem.h"

namespace qv {

class Engine;
class RenderPipeline;

// Hooks the interface into a running app: the event system reads the frame's input step, and
// every canvas draws in the render pipeline's interface pass, above the world.
class InterfaceLayer {
 public:
  InterfaceLayer(Engine& engine, RenderPipeline* pipeline);
  ~InterfaceLayer();
  InterfaceLayer(const InterfaceLayer&) = delete;
  InterfaceLayer& operator=(const InterfaceLayer&) = delete;

  EventSystem& events() { return events_; }

 private:
  EventSystem events_;
  RenderPipeline* pipeline_ = nullptr;
  int passId_ = -1;
};

}  // namespace qv
