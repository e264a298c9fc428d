/*
 * Makes one sprite cover a whole texture, or 0 by 0 without one.
 */
#include "engine/render/Sprite.h"

namespace qv {

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit,
                                            Vec2 pivot) {
  auto s = std::make_shared<Sprite>();
  s->name = texture ? texture->name() : std::string();
  s->w = texture ? texture->width() : 0;
  s->h = texture ? texture->height() : 0;
  // Moved last, since the name and size above still read it.
  s->texture = std::move(texture);
  s->pixelsPerUnit = pixelsPerUnit;
  s->pivot = pivot;
  return s;
}

}  // namespace qv
