#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace qv {
class SpriteAtlas;
class SpriteRenderer;
}  // namespace qv

// The weak-connection indicator's frame animation: sprites named by the numbers min..max, one
// step every targetFrame frames, back to min after max; starts over from min when hidden.
class ConnectionWeakAnimation : public qv::Component {
 public:
  int targetFrame = 5;
  int min = 10001;
  int max = 10011;
  int countFrame = 0;
  int countSprite = 10001;
  std::shared_ptr<qv::SpriteAtlas> spriteAtlas;
  qv::SpriteRenderer* spriteRenderer = nullptr;

 protected:
  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  void showSprite();
};
