#pragma once

#include "engine/core/Math.h"

namespace qv {

// One corner of a triangle as the back ends take it: output pixels (origin top-left, y down),
// colour multiplied with the texture, texture coordinates 0..1.
struct Vertex {
  Vec2 position;
  Color color;
  Vec2 uv;
};

}  // namespace qv
