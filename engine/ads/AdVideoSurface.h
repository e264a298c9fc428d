#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace qv {

// The playing video's picture: a press on it is an ad click.
class AdVideoSurface : public Component, public IPointerDownHandler {
 public:
  std::function<void()> onPress;
  void onPointerDown(const PointerEventData&) override {
    if (onPress) onPress();
  }
};

}  // namespace qv
