#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace qv {
class SpriteAtlas;
class SpriteRenderer;
}  // namespace qv

// Cycles the numbered sprites min..max of an atlas, one every targetFrame frames.
class ConnectionWeakAnimation : public qv::Component {
 public:
  int32_t countFrame = 0;
  int32_t targetFrame = 5;
  int32_t min = 10001;
  int32_t max = 10011;
  int32_t countSprite = 0;
  std::shared_ptr<qv::SpriteAtlas> spriteAtlas;
  qv::SpriteRenderer* spriteRenderer = nullptr;

 protected:
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void show();
};
