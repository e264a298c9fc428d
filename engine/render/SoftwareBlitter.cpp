#include "engine/render/SoftwareBlitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

inline uint8_t channel(float v) {
  return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

inline bool same(const Color& a, const Color& b) {
  return channel(a.r) == channel(b.r) && channel(a.g) == channel(b.g) &&
         channel(a.b) == channel(b.b) && channel(a.a) == channel(b.a);
}

// 16.16 fixed point; truncation is enough, indices are clamped to the frame anyway.
inline int fixed(float v) {
  return static_cast<int>(v * 65536.f);
}

inline int clampi(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// src over dst with straight alpha sa (0..254), red and blue blended together in one multiply.
inline uint32_t blendSwar(uint32_t dst, uint32_t src, uint32_t sa) {
  uint32_t ia = 255 - sa;
  uint32_t rb = (((src & 0xff00ffu) * sa + (dst & 0xff00ffu) * ia) >> 8) & 0xff00ffu;
  uint32_t g = (((src & 0x00ff00u) * sa + (dst & 0x00ff00u) * ia) >> 8) & 0x00ff00u;
  uint32_t a = sa + (((dst >> 24) * ia) >> 8);
  return (a << 24) | rb | g;
}

// One colour over a whole row: the source terms are worked out once, so each pixel costs two
// multiplies and no branch (a loop the compiler can vectorise). Same sums as blendSwar, so the
// same bytes.
void blendRow(uint32_t* row, int xa, int xb, uint32_t src, uint32_t sa) {
  const uint32_t ia = 255 - sa;
  const uint32_t srb = (src & 0xff00ffu) * sa, sg = (src & 0x00ff00u) * sa;
  for (int x = xa; x < xb; ++x) {
    const uint32_t d = row[x];
    const uint32_t rb = (((d & 0xff00ffu) * ia + srb) >> 8) & 0xff00ffu;
    const uint32_t g = (((d & 0x00ff00u) * ia + sg) >> 8) & 0x00ff00u;
    row[x] = ((sa + (((d >> 24) * ia) >> 8)) << 24) | rb | g;
  }
}

// True when every texel of the frame [u0, u1] x [v0, v1] is the same (plain white boxes, masks
// and bars stretched over the screen); the colour goes to out. Stops at the first difference.
bool uniformFrame(const uint32_t* texels, int pitch, int u0, int u1, int v0, int v1,
                  uint32_t& out) {
  const uint32_t first = texels[v0 * pitch + u0];
  for (int v = v0; v <= v1; ++v) {
    const uint32_t* r = texels + v * pitch;
    for (int u = u0; u <= u1; ++u)
      if (r[u] != first) return false;
  }
  out = first;
  return true;
}

struct Span {
  const uint32_t* texels;
  int pitch, uMin, uMax, vMin, vMax;
  // Tint as factors 1..256 (256 leaves a channel as it is).
  uint32_t kr, kg, kb, ka;
  uint32_t tintArgb;  // an opaque white texel under an opaque tint: the tint itself
};

// The last texel shaded and what the tint made of it: sprites are mostly runs of one texel
// colour (a fill inside a rim), so most pixels skip the sums.
struct Memo {
  uint32_t texel = 0, rgb = 0, a = 0;  // texel 0 (transparent black) shades to nothing
};

template <bool Tinted>
inline void shade(uint32_t& out, uint32_t p, const Span& sp, Memo& memo) {
  uint32_t a = p >> 24;
  if constexpr (Tinted) {
    if (p == memo.texel) {
      a = memo.a;
      p = memo.rgb;
    } else {
      memo.texel = p;
      // White textures tinted (plain shapes, backgrounds) are common enough to skip the sums.
      if (p == 0xffffffffu && sp.ka == 256) {
        a = 255;
        p = sp.tintArgb & 0xffffffu;
      } else {
        a = (a * sp.ka) >> 8;
        uint32_t r = ((((p >> 16) & 255) * sp.kr) >> 8), g = ((((p >> 8) & 255) * sp.kg) >> 8),
                 b = (((p & 255) * sp.kb) >> 8);
        p = (r << 16) | (g << 8) | b;
      }
      memo.a = a;
      memo.rgb = p;
    }
  }
  if (a == 255) {
    out = p | 0xff000000u;
  } else if (a != 0) {
    out = blendSwar(out, p, a);
  }
}

template <bool Tinted>
void span(uint32_t* row, int xa, int xb, float u, float w, float du, float dw, const Span& sp) {
  int fu = fixed(u), fw = fixed(w), fdu = fixed(du), fdw = fixed(dw);
  Memo memo;
  if (fdw == 0) {
    // Upright sprites: one texture row for the whole span.
    const uint32_t* texRow = sp.texels + clampi(fw >> 16, sp.vMin, sp.vMax) * sp.pitch;
    // u runs linearly, so when both ends fall inside the frame every texel between does: no
    // clamping per pixel (only rounding at a frame's edge needs it).
    const int uFirst = fu >> 16, uLast = (fu + fdu * (xb - xa - 1)) >> 16;
    if (uFirst >= sp.uMin && uFirst <= sp.uMax && uLast >= sp.uMin && uLast <= sp.uMax) {
      for (int x = xa; x < xb; ++x, fu += fdu)
        shade<Tinted>(row[x], texRow[fu >> 16], sp, memo);
      return;
    }
    for (int x = xa; x < xb; ++x, fu += fdu)
      shade<Tinted>(row[x], texRow[clampi(fu >> 16, sp.uMin, sp.uMax)], sp, memo);
    return;
  }
  for (int x = xa; x < xb; ++x, fu += fdu, fw += fdw)
    shade<Tinted>(row[x],
                  sp.texels[clampi(fw >> 16, sp.vMin, sp.vMax) * sp.pitch +
                            clampi(fu >> 16, sp.uMin, sp.uMax)],
                  sp, memo);
}

}  // namespace

bool SoftwareBlitter::shortcuts_ = true;

bool SoftwareBlitter::drawQuad(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texture,
                               const Vertex v[4]) {
  const Color& tint = v[0].color;
  if (!same(tint, v[1].color) || !same(tint, v[2].color) || !same(tint, v[3].color)) return false;
  Vec2 c0 = v[0].position, e1 = v[1].position - c0, e2 = v[3].position - c0;
  Vec2 far = v[2].position - (c0 + e1 + e2);
  if (std::fabs(far.x) > 0.01f || std::fabs(far.y) > 0.01f) return false;
  Vec2 du1 = v[1].uv - v[0].uv, du2 = v[3].uv - v[0].uv;
  Vec2 uvFar = v[2].uv - (v[0].uv + du1 + du2);
  if (std::fabs(uvFar.x) > 1e-4f || std::fabs(uvFar.y) > 1e-4f) return false;
  float det = e1.x * e2.y - e1.y * e2.x;
  if (std::fabs(det) < 1e-6f) return true;  // no area: nothing to draw

  const uint32_t tr = channel(tint.r), tg = channel(tint.g), tb = channel(tint.b),
                 ta = channel(tint.a);
  if (ta == 0) return true;

  // Pixel bounds, clipped.
  float minX = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
  float maxX = std::max({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
  float minY = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
  float maxY = std::max({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
  int y0 = std::max(clip.y, int(std::floor(minY))),
      y1 = std::min(clip.y + clip.h, int(std::ceil(maxY)));
  int x0c = std::max(clip.x, int(std::floor(minX))),
      x1c = std::min(clip.x + clip.w, int(std::ceil(maxX)));
  if (y0 >= y1 || x0c >= x1c) return true;

  // (s, t) in the unit square = inverse of P = c0 + s e1 + t e2.
  const float sx = e2.y / det, sy = -e2.x / det;  // ds/dx, ds/dy
  const float tx = -e1.y / det, ty = e1.x / det;  // dt/dx, dt/dy

  int texW = 0, texH = 0, texPitch = 0;
  const uint32_t* texels = nullptr;
  int uMin = 0, uMax = 0, vMin = 0, vMax = 0;
  if (texture) {
    texW = texture->w;
    texH = texture->h;
    texPitch = texture->pitch / 4;
    texels = static_cast<const uint32_t*>(texture->pixels);
    // Sample only inside the frame the quad shows, so atlas neighbours never bleed in.
    float ua = std::min({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
    float ub = std::max({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
    float va = std::min({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
    float vb = std::max({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
    uMin = std::clamp(int(std::floor(ua * float(texW) + 1e-3f)), 0, texW - 1);
    uMax = std::clamp(int(std::ceil(ub * float(texW) - 1e-3f)) - 1, uMin, texW - 1);
    vMin = std::clamp(int(std::floor(va * float(texH) + 1e-3f)), 0, texH - 1);
    vMax = std::clamp(int(std::ceil(vb * float(texH) - 1e-3f)) - 1, vMin, texH - 1);
  }

  const bool plain = tr == 255 && tg == 255 && tb == 255 && ta == 255;

  // A frame of one texel colour (or no texture) draws one colour everywhere it covers: work out
  // what shade() would give once and fill or blend whole rows with it.
  bool solid = !texels;
  uint32_t solidRgb = (tr << 16) | (tg << 8) | tb, solidA = ta;
  if (texels && shortcuts_) {
    const long long frameTexels = (long long)(uMax - uMin + 1) * (vMax - vMin + 1);
    const long long area = (long long)(x1c - x0c) * (y1 - y0);
    uint32_t p = 0;
    // Only worth a look when the frame is small next to what it covers.
    if (frameTexels * 4 <= area && uniformFrame(texels, texPitch, uMin, uMax, vMin, vMax, p)) {
      solid = true;
      if (plain) {
        solidA = p >> 24;
        solidRgb = p & 0xffffffu;
      } else if (p == 0xffffffffu && ta == 255) {
        solidA = 255;
      } else {
        solidA = ((p >> 24) * (ta + 1)) >> 8;
        solidRgb = (((((p >> 16) & 255) * (tr + 1)) >> 8) << 16) |
                   (((((p >> 8) & 255) * (tg + 1)) >> 8) << 8) | (((p & 255) * (tb + 1)) >> 8);
      }
      if (solidA == 0) return true;
    }
  }
  const Span sp{texels,
                texPitch,
                uMin,
                uMax,
                vMin,
                vMax,
                tr + 1,
                tg + 1,
                tb + 1,
                ta + 1,
                0xff000000u | (tr << 16) | (tg << 8) | tb};
  auto* dstPixels = static_cast<uint32_t*>(target->pixels);
  const int dstPitch = target->pitch / 4;
  for (int y = y0; y < y1; ++y) {
    float py = float(y) + 0.5f - c0.y;
    // s and t at x = 0 of this row (pixel centre).
    float sRow = (0.5f - c0.x) * sx + py * sy, tRow = (0.5f - c0.x) * tx + py * ty;
    // The x range where 0 <= s < 1 and 0 <= t < 1.
    float lo = float(x0c), hi = float(x1c);
    auto limit = [&](float start, float slope) {
      if (std::fabs(slope) < 1e-12f) {
        if (start < 0 || start >= 1) hi = lo - 1;
        return;
      }
      float a = (0 - start) / slope, b = (1 - start) / slope;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    };
    limit(sRow, sx);
    limit(tRow, tx);
    // lo and hi count in pixel indices (s and t were taken at pixel centres): lo <= x < hi.
    int xa = std::max(x0c, int(std::ceil(lo)));
    int xb = std::min(x1c, int(std::ceil(hi)));
    if (xa >= xb) continue;
    uint32_t* row = dstPixels + y * dstPitch;
    if (solid) {
      if (solidA == 255)
        std::fill(row + xa, row + xb, solidRgb | 0xff000000u);
      else
        blendRow(row, xa, xb, solidRgb, solidA);
      continue;
    }
    float s = sRow + float(xa) * sx, t = tRow + float(xa) * tx;
    // Texel coordinates, linear along the row, in 16.16 fixed point.
    float u = (v[0].uv.x + s * du1.x + t * du2.x) * float(texW);
    float w = (v[0].uv.y + s * du1.y + t * du2.y) * float(texH);
    float du = (sx * du1.x + tx * du2.x) * float(texW);
    float dw = (sx * du1.y + tx * du2.y) * float(texH);
    if (plain)
      span<false>(row, xa, xb, u, w, du, dw, sp);
    else
      span<true>(row, xa, xb, u, w, du, dw, sp);
  }
  return true;
}

}  // namespace qv
