#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/render/Vertex.h"

namespace qv {

class OpacityMap;

// The off-screen back end's fast path: draws a textured (or plain) parallelogram with one colour
// straight into an ARGB8888 surface, nearest-texel sampling, colour modulation and normal alpha
// blending, the way SDL's software renderer would, only several times faster. Every sprite, tile,
// line piece and particle is such a parallelogram.
//
// drawQuad() draws a quad at once. SoftwareFrame draws a whole frame's quads later, row by row,
// through the same three steps: prepare() works out a quad once; rowSpan() gives the pixels a row
// of it covers; drawSpan() draws any part of such a row. Every pixel comes out the same however a
// quad's rows are split.
class SoftwareBlitter {
 public:
  // A quad worked out for drawing. Filled by prepare(); plain data, cheap to copy.
  struct Quad {
    int y0 = 0, y1 = 0;  // rows drawn: y0 <= y < y1 (none when y0 >= y1)
    int x0 = 0, x1 = 0;  // the columns the clip leaves
    // Every pixel it draws replaces what was under it (no texel or tint below full alpha).
    bool opaque = false;
    // One colour everywhere (no texture, or a frame of one texel colour): solidRgb at solidA.
    bool solid = false;
    uint32_t solidRgb = 0, solidA = 0;
    // (s, t) in the unit square at pixel centres: s = sRow + x * sx with sRow linear in y.
    float c0x = 0, c0y = 0, sx = 0, sy = 0, tx = 0, ty = 0;
    // Texture coordinates at the first corner and along the two edges.
    float uv0x = 0, uv0y = 0, du1x = 0, du1y = 0, du2x = 0, du2y = 0;
    const uint32_t* texels = nullptr;
    const OpacityMap* opacity = nullptr;  // the texture's, when known
    int texW = 0, texH = 0, pitch = 0;
    int uMin = 0, uMax = 0, vMin = 0, vMax = 0;       // the frame's texels, inclusive
    uint32_t kr = 256, kg = 256, kb = 256, ka = 256;  // tint as factors 1..256
    bool plain = true;                                // tint opaque white: texels as they are

    bool empty() const { return y0 >= y1; }
  };

  // corners: top-left, top-right, bottom-right, bottom-left of the picture (output pixels), with
  // their texture coordinates; texture null or ARGB8888. Returns false, drawing nothing, when the
  // quad is not a parallelogram or the colours differ per corner (the caller draws it otherwise).
  static bool drawQuad(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texture,
                       const Vertex corners[4], const OpacityMap* opacity = nullptr);

  // Works the quad out into q; false when drawQuad() would refuse it. opacity (the texture's,
  // may be null) tells whether the frame has no translucent texel: such quads are marked opaque
  // and drawn without blending.
  static bool prepare(const SDL_Rect& clip, SDL_Surface* texture, const Vertex corners[4],
                      const OpacityMap* opacity, Quad& q);
  // The pixels row y of the quad covers: xa <= x < xb (none when xa >= xb). y0 <= y < y1.
  static void rowSpan(const Quad& q, int y, int& xa, int& xb);
  // Draws the pixels from <= x < to of row y, inside the row's span, which starts at xa.
  static void drawSpan(const Quad& q, SDL_Surface* target, int y, int xa, int from, int to);
  // True when rows y and other of an opaque quad, both with spans starting at xa, show the same
  // texels at the same columns (an enlarged picture repeats each texel row over several pixel
  // rows): what drawSpan() draws of the one is then a copy of the same pixels of the other.
  static bool repeatsRow(const Quad& q, int y, int other, int xa);
  // Copies pixels from <= x < to of row source into row y.
  static void copyRow(SDL_Surface* target, int y, int from, int to, int source);

  // Shortcuts that give the same pixels as the texel-by-texel loop, only faster: a frame of one
  // texel colour drawn as plain rows of that colour, opaque frames copied without blending, and
  // rows shaded in blocks the compiler can vectorise. Off, every textured quad takes the texel-by-
  // texel loop (the tests compare the two).
  static void setShortcuts(bool enabled) { shortcuts_ = enabled; }
  static bool shortcuts() { return shortcuts_; }

 private:
  static bool shortcuts_;
};

}  // namespace qv
