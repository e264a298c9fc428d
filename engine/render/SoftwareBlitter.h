#pragma once

#include <SDL.h>

#include "engine/render/Vertex.h"

namespace qv {

// The off-screen back end's fast path: draws a textured (or plain) parallelogram with one colour
// straight into an ARGB8888 surface, nearest-texel sampling, colour modulation and normal alpha
// blending, the way SDL's software renderer would, only several times faster. Every sprite, tile,
// line piece and particle is such a parallelogram.
class SoftwareBlitter {
 public:
  // corners: top-left, top-right, bottom-right, bottom-left of the picture (output pixels), with
  // their texture coordinates; texture null or ARGB8888. Returns false, drawing nothing, when the
  // quad is not a parallelogram or the colours differ per corner (the caller draws it otherwise).
  static bool drawQuad(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texture,
                       const Vertex corners[4]);
};

}  // namespace qv
