#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A short line of world text on the boss gauge (hit points, move counter). Shown while its
// object is active; the text, colour and the object's scale are what the gauge animates.
class GaugeText : public qv::Component {
 public:
  std::string text;
  qv::Color color = qv::Color::white();
  float fontSize = 0.25f;
};
