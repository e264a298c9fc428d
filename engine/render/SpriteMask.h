#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace qv {

// A rectangular mask: sprites whose maskInteraction is VisibleInsideMask show only inside the
// frame's masks. The rectangle is the sprite's bounds when a sprite is set (pivot respected),
// otherwise `size` centred on the object; both scale with the object (rotation is ignored: the
// mask stays axis-aligned).
class SpriteMask : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Vec2 size{1, 1};

  Rect worldRect() const;
};

}  // namespace qv
