#pragma once

#include "engine/core/Math.h"

// Colours the interface texts share.
struct ColorHelper {
  static constexpr qv::Color ColorGold{255.0f / 255.0f, 255.0f / 255.0f, 153.0f / 255.0f, 1.0f};
};
