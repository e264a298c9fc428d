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

  // Shortcuts that give the same pixels as the texel-by-texel loop, only faster: a frame of one
  // texel colour drawn as plain rows of that colour. Off, every textured quad takes the general
  // loop (the tests compare the two).
  static void setShortcuts(bool enabled) { shortcuts_ = enabled; }
  static bool shortcuts() { return shortcuts_; }

 private:
  static bool shortcuts_;
};

}  // namespace qv
