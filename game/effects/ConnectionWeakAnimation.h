#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace qv {
class GameObject;
class Image;
class SpriteAtlas;
class SpriteRenderer;
class Transform;
}  // namespace qv

// The weak-connection indicator's frame animation: sprites named by the numbers min..max, one
// step every targetFrame frames, back to min after max; starts over from min when hidden. The
// frame goes to the world sprite (spriteRenderer) or, on the interface, to the image.
class ConnectionWeakAnimation : public qv::Component {
 public:
  using AtlasFinder = std::function<std::shared_ptr<qv::SpriteAtlas>()>;

  // The indicator the game server client shows while pings go unanswered or come back slowly:
  // an interface picture at the top middle of the screen on a canvas of its own (above the
  // screens and the loading screen, below the alerts), made hidden under `parent` so it lives as
  // long as the client. Its frames come from the atlas `findAtlas` returns when it is first
  // shown; without one it shows as a plain amber strip.
  static ConnectionWeakAnimation* CreateIndicator(qv::Transform* parent, AtlasFinder findAtlas);

  static constexpr int kSortingOrder = 1050;

  int targetFrame = 5;
  int min = 10001;
  int max = 10011;
  int countFrame = 0;
  int countSprite = 10001;
  std::shared_ptr<qv::SpriteAtlas> spriteAtlas;
  qv::SpriteRenderer* spriteRenderer = nullptr;
  qv::Image* image = nullptr;
  // Asked once, the first time the indicator shows without an atlas.
  AtlasFinder findAtlas;

 protected:
  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  void showSprite();
};
