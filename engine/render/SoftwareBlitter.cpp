#include "engine/render/SoftwareBlitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/OpacityMap.h"

// The loops that shade whole rows are plain C++ the compiler vectorises. On x86-64 they are also
// built for AVX2 (32-bit multiplies and gathers in eight lanes), picked when the processor has it;
// the baseline build stays for every other processor. The integer sums are the same in every
// version, so the pixels are too.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define QV_ROW_LOOP __attribute__((target_clones("default", "arch=x86-64-v3")))
#else
#define QV_ROW_LOOP
#endif
#if defined(__GNUC__) || defined(__clang__)
#define QV_INLINE inline __attribute__((always_inline))
#else
#define QV_INLINE inline
#endif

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
// multiplies and no branch. Same sums as blendSwar, so the same bytes.
QV_ROW_LOOP void blendRow(uint32_t* row, int n, uint32_t src, uint32_t sa) {
  const uint32_t ia = 255 - sa;
  const uint32_t srb = (src & 0xff00ffu) * sa, sg = (src & 0x00ff00u) * sa;
  for (int x = 0; x < n; ++x) {
    const uint32_t d = row[x];
    const uint32_t rb = (((d & 0xff00ffu) * ia + srb) >> 8) & 0xff00ffu;
    const uint32_t g = (((d & 0x00ff00u) * ia + sg) >> 8) & 0x00ff00u;
    row[x] = ((sa + (((d >> 24) * ia) >> 8)) << 24) | rb | g;
  }
}

// One opaque colour over a row.
QV_ROW_LOOP void fillRow(uint32_t* row, int n, uint32_t argb) {
  for (int x = 0; x < n; ++x)
    row[x] = argb;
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

// ---- The texel-by-texel loop: the reference every shortcut is held to. ----

// The last texel shaded and what the tint made of it: sprites are mostly runs of one texel
// colour (a fill inside a rim), so most pixels skip the sums.
struct Memo {
  uint32_t texel = 0, rgb = 0, a = 0;  // texel 0 (transparent black) shades to nothing
};

template <bool Tinted>
inline void shade(uint32_t& out, uint32_t p, const SoftwareBlitter::Quad& q, Memo& memo) {
  uint32_t a = p >> 24;
  if constexpr (Tinted) {
    if (p == memo.texel) {
      a = memo.a;
      p = memo.rgb;
    } else {
      memo.texel = p;
      a = (a * q.ka) >> 8;
      uint32_t r = ((((p >> 16) & 255) * q.kr) >> 8), g = ((((p >> 8) & 255) * q.kg) >> 8),
               b = (((p & 255) * q.kb) >> 8);
      p = (r << 16) | (g << 8) | b;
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

// n pixels from row[0]; fu, fw: texel coordinates of the first one (16.16), fdu, fdw: per pixel.
template <bool Tinted>
void referenceSpan(uint32_t* row, int n, int fu, int fw, int fdu, int fdw,
                   const SoftwareBlitter::Quad& q) {
  Memo memo;
  if (fdw == 0) {
    const uint32_t* texRow = q.texels + clampi(fw >> 16, q.vMin, q.vMax) * q.pitch;
    for (int x = 0; x < n; ++x, fu += fdu)
      shade<Tinted>(row[x], texRow[clampi(fu >> 16, q.uMin, q.uMax)], q, memo);
    return;
  }
  for (int x = 0; x < n; ++x, fu += fdu, fw += fdw)
    shade<Tinted>(
        row[x],
        q.texels[clampi(fw >> 16, q.vMin, q.vMax) * q.pitch + clampi(fu >> 16, q.uMin, q.uMax)], q,
        memo);
}

// ---- The shortcuts: whole blocks of a row at a time, no branch per pixel. ----

// What shade() makes of texel p, then over d; the same sums, as selects instead of branches.
template <bool Tinted>
QV_INLINE uint32_t shadeOver(uint32_t d, uint32_t p, uint32_t kr, uint32_t kg, uint32_t kb,
                             uint32_t ka) {
  uint32_t a, rgb;
  if constexpr (Tinted) {
    a = ((p >> 24) * ka) >> 8;
    rgb = (((((p >> 16) & 255) * kr) >> 8) << 16) | (((((p >> 8) & 255) * kg) >> 8) << 8) |
          (((p & 255) * kb) >> 8);
  } else {
    a = p >> 24;
    rgb = p & 0xffffffu;
  }
  const uint32_t ia = 255 - a;
  const uint32_t rb = (((rgb & 0xff00ffu) * a + (d & 0xff00ffu) * ia) >> 8) & 0xff00ffu;
  const uint32_t g = (((rgb & 0x00ff00u) * a + (d & 0x00ff00u) * ia) >> 8) & 0x00ff00u;
  const uint32_t blended = ((a + (((d >> 24) * ia) >> 8)) << 24) | rb | g;
  const uint32_t shown = a == 255 ? (rgb | 0xff000000u) : blended;
  return a == 0 ? d : shown;
}

QV_ROW_LOOP void blendTexels(uint32_t* __restrict row, const uint32_t* __restrict tex, int n) {
  for (int x = 0; x < n; ++x)
    row[x] = shadeOver<false>(row[x], tex[x], 256, 256, 256, 256);
}

QV_ROW_LOOP void blendTintedTexels(uint32_t* __restrict row, const uint32_t* __restrict tex, int n,
                                   uint32_t kr, uint32_t kg, uint32_t kb, uint32_t ka) {
  for (int x = 0; x < n; ++x)
    row[x] = shadeOver<true>(row[x], tex[x], kr, kg, kb, ka);
}

// Texels all of alpha 255 under an opaque tint: the tinted colour replaces the pixel.
QV_ROW_LOOP void tintOpaqueTexels(uint32_t* __restrict row, const uint32_t* __restrict tex, int n,
                                  uint32_t kr, uint32_t kg, uint32_t kb) {
  for (int x = 0; x < n; ++x) {
    const uint32_t p = tex[x];
    row[x] = 0xff000000u | (((((p >> 16) & 255) * kr) >> 8) << 16) |
             (((((p >> 8) & 255) * kg) >> 8) << 8) | (((p & 255) * kb) >> 8);
  }
}

// The texels of one texture row under n pixels.
QV_ROW_LOOP void gatherRow(uint32_t* __restrict out, const uint32_t* __restrict texRow, int n,
                           int fu, int fdu, int uMin, int uMax) {
  for (int x = 0; x < n; ++x)
    out[x] = texRow[clampi((fu + x * fdu) >> 16, uMin, uMax)];
}

// The texels under n pixels of a rotated or sheared quad.
QV_ROW_LOOP void gatherSlanted(uint32_t* __restrict out, const uint32_t* __restrict texels,
                               int pitch, int n, int fu, int fw, int fdu, int fdw, int uMin,
                               int uMax, int vMin, int vMax) {
  for (int x = 0; x < n; ++x)
    out[x] = texels[clampi((fw + x * fdw) >> 16, vMin, vMax) * pitch +
                    clampi((fu + x * fdu) >> 16, uMin, uMax)];
}

constexpr int kBlock = 256;  // pixels gathered at a time

// n pixels of one texture row, all of one cover: full texels (alpha 255) when full is set.
void upright(uint32_t* row, int n, const uint32_t* texRow, int fu, int fdu, bool full,
             const SoftwareBlitter::Quad& q) {
  if (full && q.plain) {
    gatherRow(row, texRow, n, fu, fdu, q.uMin, q.uMax);
    return;
  }
  uint32_t block[kBlock];
  for (int x = 0; x < n; x += kBlock) {
    const int m = std::min(kBlock, n - x);
    const int f = fu + x * fdu;
    gatherRow(block, texRow, m, f, fdu, q.uMin, q.uMax);
    if (full && q.ka == 256)
      tintOpaqueTexels(row + x, block, m, q.kr, q.kg, q.kb);
    else if (q.plain)
      blendTexels(row + x, block, m);
    else
      blendTintedTexels(row + x, block, m, q.kr, q.kg, q.kb, q.ka);
  }
}

// Rounds a / d up, d > 0.
inline int64_t ceilDiv(int64_t a, int64_t d) {
  const int64_t q = a / d;
  return q + ((a % d) > 0 ? 1 : 0);
}

// The first k in [0, n] with texel column (fu + k fdu) >> 16 >= c (fdu > 0), or < c (fdu < 0).
inline int firstAtOrPast(int64_t fu, int64_t fdu, int64_t c, int n) {
  int64_t k = fdu > 0 ? ceilDiv(c * 65536 - fu, fdu) : ceilDiv(fu - c * 65536 + 1, -fdu);
  return int(std::clamp<int64_t>(k, 0, n));
}

// n pixels of one texture row, split where the texels under them change cover: clear runs are
// skipped, full ones copied, partial ones blended.
void uprightRuns(uint32_t* row, int n, int v, int fu, int fdu, const SoftwareBlitter::Quad& q,
                 const OpacityMap& map) {
  const uint32_t* texRow = q.texels + v * q.pitch;
  const OpacityMap::Run* last = map.rowEnd(v);
  if (fdu == 0) {
    const OpacityMap::Cover c = map.runAt(v, clampi(fu >> 16, q.uMin, q.uMax))->cover;
    if (c != OpacityMap::Cover::Clear)
      upright(row, n, texRow, fu, fdu, c == OpacityMap::Cover::Full, q);
    return;
  }
  // The pixels over texel columns [b, e), drawn as full texels (copied) or blended.
  auto draw = [&](int b, int e, bool full) {
    // At the frame's edges clamping sends every column beyond to the edge texel, so a range
    // there reaches on for ever.
    int ka, kb;
    if (fdu > 0) {
      ka = b == q.uMin ? 0 : firstAtOrPast(fu, fdu, b, n);
      kb = e == q.uMax + 1 ? n : firstAtOrPast(fu, fdu, e, n);
    } else {
      ka = e == q.uMax + 1 ? 0 : firstAtOrPast(fu, fdu, e, n);
      kb = b == q.uMin ? n : firstAtOrPast(fu, fdu, b, n);
    }
    if (ka < kb) upright(row + ka, kb - ka, texRow, fu + ka * fdu, fdu, full, q);
  };
  // The texel columns the pixels reach, in the order the pixels meet them.
  const int uFirst = clampi(fu >> 16, q.uMin, q.uMax);
  const int uLast = clampi(int((int64_t(fu) + int64_t(n - 1) * fdu) >> 16), q.uMin, q.uMax);
  const int lo = std::min(uFirst, uLast), hi = std::max(uFirst, uLast);
  // Short runs (a sprite's soft edge, a gap in a glyph) are blended together with their
  // neighbours, which gives the same pixels as drawing them apart; only long clear runs are
  // skipped and long full ones copied.
  constexpr int kSkipClear = 4, kCopyFull = 8;
  int pendingB = 0, pendingE = 0;
  bool pendingFull = true;
  auto flush = [&] {
    if (pendingB < pendingE) draw(pendingB, pendingE, pendingFull);
    pendingB = pendingE = 0;
    pendingFull = true;
  };
  for (const OpacityMap::Run* r = map.runAt(v, lo); r != last && r->begin <= hi; ++r) {
    // The run's columns inside the frame: [b, e).
    const int b = std::max(r->begin, q.uMin);
    const int e = std::min(r + 1 != last ? (r + 1)->begin : map.width(), q.uMax + 1);
    if (b >= e) continue;
    const bool clear = r->cover == OpacityMap::Cover::Clear;
    const bool full = r->cover == OpacityMap::Cover::Full;
    if (clear && (e - b >= kSkipClear || pendingB == pendingE)) {
      flush();
      continue;
    }
    if (full && e - b >= kCopyFull) {
      flush();
      draw(b, e, true);
      continue;
    }
    if (pendingB == pendingE) pendingB = b;
    pendingE = e;
    pendingFull = pendingFull && full;
  }
  flush();
}

void slanted(uint32_t* row, int n, int fu, int fw, int fdu, int fdw,
             const SoftwareBlitter::Quad& q) {
  uint32_t block[kBlock];
  for (int x = 0; x < n; x += kBlock) {
    const int m = std::min(kBlock, n - x);
    if (q.opaque && q.plain) {
      gatherSlanted(row + x, q.texels, q.pitch, m, fu + x * fdu, fw + x * fdw, fdu, fdw, q.uMin,
                    q.uMax, q.vMin, q.vMax);
      continue;
    }
    gatherSlanted(block, q.texels, q.pitch, m, fu + x * fdu, fw + x * fdw, fdu, fdw, q.uMin, q.uMax,
                  q.vMin, q.vMax);
    if (q.opaque)
      tintOpaqueTexels(row + x, block, m, q.kr, q.kg, q.kb);
    else if (q.plain)
      blendTexels(row + x, block, m);
    else
      blendTintedTexels(row + x, block, m, q.kr, q.kg, q.kb, q.ka);
  }
}

}  // namespace

bool SoftwareBlitter::shortcuts_ = true;

bool SoftwareBlitter::prepare(const SDL_Rect& clip, SDL_Surface* texture, const Vertex v[4],
                              const OpacityMap* opacity, Quad& q) {
  q = Quad{};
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
  q.sx = e2.y / det;
  q.sy = -e2.x / det;  // ds/dx, ds/dy
  q.tx = -e1.y / det;
  q.ty = e1.x / det;  // dt/dx, dt/dy
  q.c0x = c0.x;
  q.c0y = c0.y;
  q.uv0x = v[0].uv.x;
  q.uv0y = v[0].uv.y;
  q.du1x = du1.x;
  q.du1y = du1.y;
  q.du2x = du2.x;
  q.du2y = du2.y;

  if (texture) {
    q.texW = texture->w;
    q.texH = texture->h;
    q.pitch = texture->pitch / 4;
    q.texels = static_cast<const uint32_t*>(texture->pixels);
    // Sample only inside the frame the quad shows, so atlas neighbours never bleed in.
    float ua = std::min({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
    float ub = std::max({v[0].uv.x, v[1].uv.x, v[2].uv.x, v[3].uv.x});
    float va = std::min({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
    float vb = std::max({v[0].uv.y, v[1].uv.y, v[2].uv.y, v[3].uv.y});
    q.uMin = std::clamp(int(std::floor(ua * float(q.texW) + 1e-3f)), 0, q.texW - 1);
    q.uMax = std::clamp(int(std::ceil(ub * float(q.texW) - 1e-3f)) - 1, q.uMin, q.texW - 1);
    q.vMin = std::clamp(int(std::floor(va * float(q.texH) + 1e-3f)), 0, q.texH - 1);
    q.vMax = std::clamp(int(std::ceil(vb * float(q.texH) - 1e-3f)) - 1, q.vMin, q.texH - 1);
  }

  q.plain = tr == 255 && tg == 255 && tb == 255 && ta == 255;
  q.kr = tr + 1;
  q.kg = tg + 1;
  q.kb = tb + 1;
  q.ka = ta + 1;

  // A frame of one texel colour (or no texture) draws one colour everywhere it covers: work out
  // what shade() would give once and fill or blend whole rows with it.
  q.solid = !q.texels;
  q.solidRgb = (tr << 16) | (tg << 8) | tb;
  q.solidA = ta;
  if (q.texels && shortcuts_) {
    const long long frameTexels = (long long)(q.uMax - q.uMin + 1) * (q.vMax - q.vMin + 1);
    const long long area = (long long)(x1c - x0c) * (y1 - y0);
    uint32_t p = 0;
    // Only worth a look when the frame is small next to what it covers.
    if (frameTexels * 4 <= area &&
        uniformFrame(q.texels, q.pitch, q.uMin, q.uMax, q.vMin, q.vMax, p)) {
      q.solid = true;
      if (q.plain) {
        q.solidA = p >> 24;
        q.solidRgb = p & 0xffffffu;
      } else if (p == 0xffffffffu && ta == 255) {
        q.solidA = 255;
      } else {
        q.solidA = ((p >> 24) * (ta + 1)) >> 8;
        q.solidRgb = (((((p >> 16) & 255) * (tr + 1)) >> 8) << 16) |
                     (((((p >> 8) & 255) * (tg + 1)) >> 8) << 8) | (((p & 255) * (tb + 1)) >> 8);
      }
      if (q.solidA == 0) return true;
    }
  }
  if (q.texels && opacity && opacity->width() == q.texW && opacity->height() == q.texH)
    q.opacity = opacity;
  if (q.solid)
    q.opaque = q.solidA == 255;
  else
    q.opaque = ta == 255 && q.opacity && q.opacity->opaque(q.uMin, q.vMin, q.uMax, q.vMax);
  q.y0 = y0;
  q.y1 = y1;
  q.x0 = x0c;
  q.x1 = x1c;
  return true;
}

void SoftwareBlitter::rowSpan(const Quad& q, int y, int& xa, int& xb) {
  float py = float(y) + 0.5f - q.c0y;
  // s and t at x = 0 of this row (pixel centre).
  float sRow = (0.5f - q.c0x) * q.sx + py * q.sy, tRow = (0.5f - q.c0x) * q.tx + py * q.ty;
  // The x range where 0 <= s < 1 and 0 <= t < 1.
  float lo = float(q.x0), hi = float(q.x1);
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
  limit(sRow, q.sx);
  limit(tRow, q.tx);
  // lo and hi count in pixel indices (s and t were taken at pixel centres): lo <= x < hi.
  xa = std::max(q.x0, int(std::ceil(lo)));
  xb = std::min(q.x1, int(std::ceil(hi)));
}

namespace {

// Where a span's texels start and how they step, in 16.16 fixed point: the texel under pixel
// from of row y, whose span starts at xa.
struct TexelStep {
  int fu, fw, fdu, fdw;
};

TexelStep texelStep(const SoftwareBlitter::Quad& q, int y, int xa, int from) {
  float py = float(y) + 0.5f - q.c0y;
  float sRow = (0.5f - q.c0x) * q.sx + py * q.sy, tRow = (0.5f - q.c0x) * q.tx + py * q.ty;
  float s = sRow + float(xa) * q.sx, t = tRow + float(xa) * q.tx;
  // Texel coordinates, linear along the row, from the span's first pixel.
  float u = (q.uv0x + s * q.du1x + t * q.du2x) * float(q.texW);
  float w = (q.uv0y + s * q.du1y + t * q.du2y) * float(q.texH);
  float du = (q.sx * q.du1x + q.tx * q.du2x) * float(q.texW);
  float dw = (q.sx * q.du1y + q.tx * q.du2y) * float(q.texH);
  const int fdu = fixed(du), fdw = fixed(dw);
  return {fixed(u) + (from - xa) * fdu, fixed(w) + (from - xa) * fdw, fdu, fdw};
}

}  // namespace

void SoftwareBlitter::drawSpan(const Quad& q, SDL_Surface* target, int y, int xa, int from,
                               int to) {
  if (from >= to) return;
  uint32_t* row = static_cast<uint32_t*>(target->pixels) + y * (target->pitch / 4);
  if (q.solid) {
    if (q.solidA == 255)
      fillRow(row + from, to - from, q.solidRgb | 0xff000000u);
    else
      blendRow(row + from, to - from, q.solidRgb, q.solidA);
    return;
  }
  const auto [fu, fw, fdu, fdw] = texelStep(q, y, xa, from);
  const int n = to - from;
  row += from;
  if (!shortcuts_) {
    if (q.plain)
      referenceSpan<false>(row, n, fu, fw, fdu, fdw, q);
    else
      referenceSpan<true>(row, n, fu, fw, fdu, fdw, q);
    return;
  }
  if (fdw != 0) {
    slanted(row, n, fu, fw, fdu, fdw, q);
    return;
  }
  // Upright: one texture row for the whole span.
  const int v = clampi(fw >> 16, q.vMin, q.vMax);
  if (q.opaque || !q.opacity)
    upright(row, n, q.texels + v * q.pitch, fu, fdu, q.opaque, q);
  else
    uprightRuns(row, n, v, fu, fdu, q, *q.opacity);
}

bool SoftwareBlitter::repeatsRow(const Quad& q, int y, int other, int xa) {
  if (!q.opaque || q.solid || !shortcuts_) return false;
  const TexelStep a = texelStep(q, y, xa, xa), b = texelStep(q, other, xa, xa);
  return a.fdw == 0 && b.fdw == 0 && a.fu == b.fu && a.fdu == b.fdu &&
         clampi(a.fw >> 16, q.vMin, q.vMax) == clampi(b.fw >> 16, q.vMin, q.vMax);
}

void SoftwareBlitter::copyRow(SDL_Surface* target, int y, int from, int to, int source) {
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  const int pitch = target->pitch / 4;
  std::copy(pixels + source * pitch + from, pixels + source * pitch + to,
            pixels + y * pitch + from);
}

bool SoftwareBlitter::drawQuad(SDL_Surface* target, const SDL_Rect& clip, SDL_Surface* texture,
                               const Vertex v[4], const OpacityMap* opacity) {
  Quad q;
  if (!prepare(clip, texture, v, opacity, q)) return false;
  int lastXa = 0, lastXb = 0;
  for (int y = q.y0; y < q.y1; ++y) {
    int xa, xb;
    rowSpan(q, y, xa, xb);
    if (xa >= xb) continue;
    if (y > q.y0 && xa == lastXa && xb == lastXb && repeatsRow(q, y, y - 1, xa))
      copyRow(target, y, xa, xb, y - 1);
    else
      drawSpan(q, target, y, xa, xa, xb);
    lastXa = xa;
    lastXb = xb;
  }
  return true;
}

}  // namespace qv
