#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace qv {
class SpriteRenderer;
class Sprite;
class Transform;
}  // namespace qv

namespace qv {
class GameObject;
}
class AppearImage;
// The pop-up of an object, added when its template lacks one.
AppearImage* appearImageOf(qv::GameObject* object);

// A picture that pops up over the board, grows, then rises, shrinks and fades away.
class AppearImage : public qv::Component {
 public:
  qv::SpriteRenderer* spriteRenderer = nullptr;
  qv::Transform* transformParticle = nullptr;

  // spriteName names the picture in logs and tests when the atlas lacks it.
  void StartEffect(std::shared_ptr<qv::Sprite> sprite, std::function<void()> callback,
                   bool showParticle, std::string spriteName = {});
  const std::string& SpriteName() const { return spriteName_; }

 private:
  std::string spriteName_;
};
