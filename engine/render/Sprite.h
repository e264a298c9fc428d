#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace qv {

// A frame of a texture: where it lies in its page, its origin and how big it is in the world.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  // Rectangle in the page, pixels, top-left origin (as ATLAS.md stores it).
  int x = 0, y = 0, w = 0, h = 0;
  Vec2 pivot{0.5f, 0.5f};  // fraction of the frame, (0, 0) = bottom-left
  float pixelsPerUnit = 100;
  // 9-slice borders, pixels.
  int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;

  // Size at scale 1 in world units.
  Vec2 worldSize() const { return {float(w) / pixelsPerUnit, float(h) / pixelsPerUnit}; }
  bool hasBorder() const { return borderLeft || borderRight || borderTop || borderBottom; }

  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture,
                                             float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
};

}  // namespace qv
