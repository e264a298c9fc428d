#pragma once

#include "engine/core/Component.h"

namespace qv {
class SpriteRenderer;
}

// Turns the sprite on its object about the view axis, RotateSpeed degrees per second.
class RotateLooping : public qv::Component {
 public:
  qv::SpriteRenderer* spriteRenderer = nullptr;
  float RotateSpeed = 100;

 protected:
  void awake() override;
  void update() override;
};
