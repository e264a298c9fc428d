#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace qv {

// A whole texture (or the uvRect part of it, 0..1, y from the top) in an interface rectangle.
class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  Rect uvRect{0, 0, 1, 1};

  void draw(const UiDrawContext& ctx, const Rect& rect) override;
};

}  // namespace qv
