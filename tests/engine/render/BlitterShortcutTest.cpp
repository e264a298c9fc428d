#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/OpacityMap.h"
#include "engine/render/SoftwareBlitter.h"

namespace qv {
namespace {

constexpr int kSize = 64;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface makeSurface(int w, int h) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

uint32_t& pixel(SDL_Surface* s, int x, int y) {
  return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// A busy, partly translucent background, so every blend has something different underneath.
Surface background() {
  Surface s = makeSurface(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      pixel(s.get(), x, y) = uint32_t((x * 37 + y * 11) & 255) << 24 |
                             uint32_t((x * 5) & 255) << 16 | uint32_t((y * 9) & 255) << 8 |
                             uint32_t((x * y) & 255);
  return s;
}

// A 24 x 8 page: the left 8 x 8 one colour, the middle 8 x 8 another, the right a pattern.
Surface page(uint32_t left, uint32_t middle) {
  Surface s = makeSurface(24, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x)
      pixel(s.get(), x, y) = x < 8 ? left : x < 16 ? middle : 0x80000000u | uint32_t(x * y * 97);
  return s;
}

struct Case {
  float x, y, w, h;  // output pixels
  float u0, u1;      // the frame's columns in the page, as fractions
  Color tint;
};

int maxDifference(SDL_Surface* a, SDL_Surface* b) {
  int worst = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((pixel(a, x, y) >> shift) & 255) -
                                         int((pixel(b, x, y) >> shift) & 255)));
  return worst;
}

// Draws every case twice, with the shortcuts and through the texel-by-texel loop, and compares.
int compare(SDL_Surface* texture, const Case& c, const SDL_Rect& clip) {
  const Vertex v[4] = {{{c.x, c.y}, c.tint, {c.u0, 0}},
                       {{c.x + c.w, c.y}, c.tint, {c.u1, 0}},
                       {{c.x + c.w, c.y + c.h}, c.tint, {c.u1, 1}},
                       {{c.x, c.y + c.h}, c.tint, {c.u0, 1}}};
  Surface fast = background(), general = background();
  SoftwareBlitter::setShortcuts(true);
  EXPECT_TRUE(SoftwareBlitter::drawQuad(fast.get(), clip, texture, v));
  SoftwareBlitter::setShortcuts(false);
  EXPECT_TRUE(SoftwareBlitter::drawQuad(general.get(), clip, texture, v));
  SoftwareBlitter::setShortcuts(true);
  return maxDifference(fast.get(), general.get());
}

TEST(BlitterShortcutTest, OneColourFramesMatchTheGeneralLoop) {
  const uint32_t colours[][2] = {{0xffffffffu, 0x80ffffffu},  // white; translucent white
                                 {0xff3a7fc0u, 0x40102030u},  // a colour; a dark glaze
                                 {0x00ffffffu, 0x01ffffffu},  // invisible; nearly
                                 {0xfe808080u, 0xff000000u}};
  const Color tints[] = {{1, 1, 1, 1},          {1, 1, 1, 0.5f},           {0, 0, 0, 0.6f},
                         {0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.5f, 0.8f, 0.25f}, {1, 1, 1, 1.f / 255}};
  // Whole-pixel and fractional rectangles, ones hanging off the target, a clip that cuts them.
  const Case rects[] = {{0, 0, 64, 64, 0, 8.f / 24},
                        {-10.5f, 3.25f, 90, 40.5f, 0, 8.f / 24},
                        {5.5f, 7.7f, 30.3f, 12.1f, 8.f / 24, 16.f / 24},
                        {20, -30, 20, 100, 8.f / 24, 16.f / 24},
                        // a frame that mixes the two colours: never taken for one colour
                        {2, 2, 60, 60, 4.f / 24, 12.f / 24},
                        // the patterned frame: the general loop either way
                        {1, 1, 62, 62, 16.f / 24, 1}};
  const SDL_Rect clips[] = {{0, 0, kSize, kSize}, {9, 13, 31, 40}};
  for (const auto& pair : colours) {
    Surface texture = page(pair[0], pair[1]);
    for (const Color& tint : tints)
      for (const Case& r : rects)
        for (const SDL_Rect& clip : clips) {
          Case c = r;
          c.tint = tint;
          SCOPED_TRACE(testing::Message()
                       << "texels " << std::hex << pair[0] << "/" << pair[1] << std::dec << " rect "
                       << c.x << "," << c.y << " " << c.w << "x" << c.h << " frame " << c.u0 << ".."
                       << c.u1 << " tint " << tint.r << "," << tint.g << "," << tint.b << ","
                       << tint.a << " clip " << clip.x << "," << clip.y);
          EXPECT_LE(compare(texture.get(), c, clip), 2);
        }
  }
}

// A picture of one colour but for three texels, the last one in its last corner: never taken
// for one colour, at 1:1, enlarged, shrunk, mirrored and cut by a clip.
TEST(BlitterShortcutTest, NearlyOneColourPicturesMatchTheGeneralLoop) {
  Surface picture = makeSurface(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      pixel(picture.get(), x, y) = 0xff4d80c0u;
  pixel(picture.get(), 5, 7) = 0x00ffffffu;    // a hole
  pixel(picture.get(), 20, 12) = 0x80ff0000u;  // glass
  pixel(picture.get(), 31, 31) = 0xff4d8000u;  // no blue
  // The first four cover enough screen for the one-colour look to be taken; the third shows
  // columns 24 to 31, where only the last corner differs.
  const Case rects[] = {{0, 0, 64, 64, 0, 1},     {0, 0, 64, 64, 0.5f, 1},
                        {0, 0, 64, 64, 0.75f, 1}, {64, 0, -64, 64, 0.5f, 1},
                        {3, 5, 32, 32, 0, 1},     {-7.5f, 2.25f, 80, 61.3f, 0, 1},
                        {4, 4, 13, 19, 0, 1},     {10.5f, -3, 31, 70, 0.25f, 0.75f}};
  const SDL_Rect clips[] = {{0, 0, kSize, kSize}, {9, 13, 31, 40}};
  const Color tints[] = {{1, 1, 1, 1}, {0.5f, 0.5f, 1, 0.7f}};
  for (const Case& r : rects)
    for (const SDL_Rect& clip : clips)
      for (const Color& tint : tints) {
        Case c = r;
        c.tint = tint;
        SCOPED_TRACE(testing::Message() << "rect " << c.x << "," << c.y << " " << c.w << "x" << c.h
                                        << " clip " << clip.x << "," << clip.y);
        EXPECT_LE(compare(picture.get(), c, clip), 2);
      }
}

// A plain colour (no texture) over the whole target and part of it: the row blend against the
// per-pixel blend it replaced, worked out here by hand for one pixel.
TEST(BlitterShortcutTest, PlainTranslucentFillBlendsEveryPixel) {
  Surface target = background();
  const uint32_t before = pixel(target.get(), 10, 20);
  const Color tint{0.2f, 0.4f, 0.6f, 0.5f};
  const Vertex v[4] = {{{0, 0}, tint, {0, 0}},
                       {{kSize, 0}, tint, {1, 0}},
                       {{kSize, kSize}, tint, {1, 1}},
                       {{0, kSize}, tint, {0, 1}}};
  ASSERT_TRUE(SoftwareBlitter::drawQuad(target.get(), {0, 0, kSize, kSize}, nullptr, v));
  const uint32_t sa = 128, ia = 255 - sa;
  auto mix = [&](uint32_t src, int shift) {
    return ((src * sa + ((before >> shift) & 255) * ia) >> 8) & 255;
  };
  const uint32_t a = sa + (((before >> 24) * ia) >> 8);
  const uint32_t expected = a << 24 | mix(51, 16) << 16 | mix(102, 8) << 8 | mix(153, 0);
  EXPECT_EQ(pixel(target.get(), 10, 20), expected);
  EXPECT_EQ(pixel(target.get(), 0, 0) >> 24,
            sa + (((pixel(background().get(), 0, 0) >> 24) * ia) >> 8));
}

// With the texture's opacity map, an upright row is cut where the texels under it change from
// clear to partial to full: the clear parts skipped, the full ones copied. A picture whose texels
// change cover every one to four texels, drawn a few thousand times at sizes that put the cuts
// on and between pixel centres (twice, three times, a third, ...), mirrored, from frames whose
// edges fall between texels, opaque and tinted: every time the pixels of the texel-by-texel loop.
TEST(BlitterShortcutTest, RowsCutWhereTheCoverChangesMatchTheGeneralLoop) {
  constexpr int kTexW = 37, kTexH = 5, kW = 128, kH = 16;
  Surface picture = makeSurface(kTexW, kTexH);
  Random random(99);
  for (int y = 0; y < kTexH; ++y)
    for (int x = 0; x < kTexW;) {
      const int run = random.rangeInclusive(1, 4), kind = random.rangeExclusive(0, 3);
      for (int k = 0; k < run && x < kTexW; ++k, ++x) {
        const uint32_t a = kind == 0   ? 0
                           : kind == 1 ? uint32_t(random.rangeInclusive(1, 254))
                                       : 255;
        pixel(picture.get(), x, y) = a << 24 | uint32_t(x * 6) << 16 | uint32_t(y * 50) << 8 | 77;
      }
    }
  const OpacityMap map(picture.get());
  const float scales[] = {0.5f, 1, 1.5f, 2, 3, 1.f / 3, 7.f / 3, 0.9f};
  const Color tints[] = {{1, 1, 1, 1}, {0.6f, 1, 0.3f, 1}, {1, 1, 1, 0.5f}};
  Surface fast = makeSurface(kW, kH), general = makeSurface(kW, kH);
  for (int i = 0; i < 3000; ++i) {
    const int u0 = random.rangeExclusive(0, kTexW - 1), u1 = random.rangeInclusive(u0 + 1, kTexW);
    const float nudge = random.rangeExclusive(0, 2) ? 0 : random.rangeFloat(-0.2f, 0.2f) / kTexW;
    const float a = float(u0) / kTexW + nudge, b = float(u1) / kTexW - nudge;
    const float scale = scales[i % 8];
    const bool mirrored = random.rangeExclusive(0, 3) == 0;
    // Whole, half and random pixel offsets.
    const int offset = random.rangeExclusive(0, 3);
    const float x =
        float(random.rangeExclusive(-8, 60)) + (offset == 0   ? 0
                                                : offset == 1 ? 0.5f
                                                              : random.rangeFloat(0, 1));
    const float w = float(u1 - u0) * scale, y = float(random.rangeExclusive(-2, kH - 2));
    const Color tint = tints[random.rangeExclusive(0, 3)];
    const float left = mirrored ? x + w : x, right = mirrored ? x : x + w;
    const float v0 = float(random.rangeExclusive(0, kTexH)) / kTexH, v1 = 1;
    const Vertex v[4] = {{{left, y}, tint, {a, v0}},
                         {{right, y}, tint, {b, v0}},
                         {{right, y + 5}, tint, {b, v1}},
                         {{left, y + 5}, tint, {a, v1}}};
    const SDL_Rect clip{0, 0, kW, kH};
    SoftwareBlitter::setShortcuts(true);
    ASSERT_TRUE(SoftwareBlitter::drawQuad(fast.get(), clip, picture.get(), v, &map));
    SoftwareBlitter::setShortcuts(false);
    ASSERT_TRUE(SoftwareBlitter::drawQuad(general.get(), clip, picture.get(), v));
    SoftwareBlitter::setShortcuts(true);
    ASSERT_EQ(std::memcmp(fast->pixels, general->pixels, size_t(kW * kH * 4)), 0)
        << "quad " << i << ": texels " << u0 << ".." << u1 << " nudged " << nudge << " at x " << x
        << " scale " << scale << (mirrored ? " mirrored" : "");
  }
}

}  // namespace
}  // namespace qv
