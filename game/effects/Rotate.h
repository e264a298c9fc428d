#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Spins its object about the vertical axis at 100 degrees per second.
class Rotate : public qv::Component {
 public:
  qv::Vec3 angle;

 protected:
  void start() override;
  void update() override;
};
