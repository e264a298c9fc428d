// The off-screen back end's collected frames against drawing every quad at once through the
// texel-by-texel loop: representative frames (stacked opaque pages, a backdrop under an opaque
// panel, a popup over a mask, a fade to black, a clipped list, hundreds of random quads) must come
// out byte for byte the same with covered layers left out, with the rows drawn in bands on one
// thread or several, and with the blitter's shortcuts on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/OpacityMap.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SoftwareBlitter.h"
#include "engine/render/SoftwareFrame.h"
#include "engine/render/Window.h"

namespace qv {
namespace {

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

// A 256 x 64 atlas page of four 64 x 64 frames, each a kind of picture the game draws:
//   0: an opaque picture (map page, backdrop);
//   1: a tile: clear corners, an opaque inside with a symbol cut out, a soft rim;
//   2: a glow: alpha falling off from the middle, clear outside;
//   3: opaque but for one translucent texel in its last corner (never taken for opaque).
Surface atlasPage() {
  Surface s = makeSurface(256, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) {
      const int u = x % 64, frame = x / 64;
      const float dx = float(u) - 31.5f, dy = float(y) - 31.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const uint32_t rgb = uint32_t((u * 7 + y * 3) & 255) << 16 |
                           uint32_t((u * y + frame * 40) & 255) << 8 | uint32_t((u ^ y) * 5 & 255);
      uint32_t a = 255;
      if (frame == 1) {
        a = r > 31 ? 0 : r > 28 ? uint32_t((31 - r) * 80) : (std::abs(dx) < 6 && dy < 8 ? 0 : 255);
      } else if (frame == 2) {
        a = r >= 30 ? 0 : uint32_t(255 * (1 - r / 30) * (1 - r / 30));
      } else if (frame == 3 && u == 63 && y == 63) {
        a = 254;
      }
      pixel(s.get(), x, y) = a << 24 | rgb;
    }
  return s;
}

struct Drawn {
  int texture;  // -1 none, 0 the page, 1 the white square
  Vertex v[4];
  SDL_Rect clip;
};

struct Frame {
  uint32_t clear = 0xff102030u;
  std::vector<Drawn> quads;
};

constexpr int kW = 200, kH = 330;  // eleven bands, the last one short
const SDL_Rect kWhole{0, 0, kW, kH};

// Corners of a rectangle turned by angle degrees about its centre (negative w mirrors it).
void corners(Vertex v[4], float cx, float cy, float w, float h, float angle) {
  const float c = std::cos(angle * 3.14159265f / 180), s = std::sin(angle * 3.14159265f / 180);
  const float px[4] = {-w / 2, w / 2, w / 2, -w / 2}, py[4] = {-h / 2, -h / 2, h / 2, h / 2};
  for (int i = 0; i < 4; ++i)
    v[i].position = {cx + px[i] * c - py[i] * s, cy + px[i] * s + py[i] * c};
}

// A frame of the page (0..3; -1: no texture; 4: the white square) over a rectangle.
Drawn quad(int frame, float x, float y, float w, float h, Color tint, float angle = 0,
           SDL_Rect clip = kWhole) {
  Drawn d{frame < 0 ? -1 : frame == 4 ? 1 : 0, {}, clip};
  corners(d.v, x + w / 2, y + h / 2, w, h, angle);
  const float u0 = frame >= 0 && frame < 4 ? float(frame) / 4 : 0;
  const float u1 = frame >= 0 && frame < 4 ? float(frame + 1) / 4 : 1;
  const Vec2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  for (int i = 0; i < 4; ++i) {
    d.v[i].uv = uv[i];
    d.v[i].color = tint;
  }
  return d;
}

const Color kWhite{1, 1, 1, 1};

std::vector<std::pair<std::string, Frame>> frames() {
  std::vector<std::pair<std::string, Frame>> out;
  {
    // Two map pages, each a little larger than the screen, the second over the first; nodes and
    // a road on top.
    Frame f;
    f.quads.push_back(quad(0, -3.5f, -2.25f, kW + 7.f, kH + 4.5f, kWhite));
    f.quads.push_back(quad(3, -1.25f, -0.5f, kW + 2.5f, kH + 1.f, {0.9f, 0.95f, 1, 1}));
    for (int i = 0; i < 6; ++i) {
      f.quads.push_back(quad(-1, 20.f + float(i) * 25, 40.f + float(i) * 45, 40, 6,
                             {0.8f, 0.7f, 0.3f, 1}, 30.f + float(i) * 10));
      f.quads.push_back(quad(1, 10.f + float(i) * 27, 20.f + float(i) * 47, 44, 44, kWhite));
    }
    // A leaning picture: its rows start at the same pixel for a while, each a little further
    // along the texture.
    Drawn leaning = quad(0, 40, 200, 97.3f, 120, kWhite);
    leaning.v[2].position.x += 3.5f;
    leaning.v[3].position.x += 3.5f;
    f.quads.push_back(leaning);
    out.push_back({"map pages", f});
  }
  {
    // A backdrop with an opaque panel over its lower part, tiles on the panel, rings and glows.
    Frame f;
    f.quads.push_back(quad(0, 0, 0, kW, 190.5f, kWhite));
    f.quads.push_back(quad(4, 0, 181.25f, kW, kH - 181.25f, {0.07f, 0.09f, 0.16f, 1}));
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 5; ++r) {
        const float x = float(c) * 33 - 4, y = 190.f + float(r) * 28 + (c % 2 ? 14 : 0);
        const float dim = (c + r) % 3 ? 1 : 0.5f;
        f.quads.push_back(quad(1, x, y, 38.5f, 33.5f, {dim, 0.8f * dim + 0.2f, 1, 1}));
      }
    f.quads.push_back(quad(2, 60, 120, 80, 80, {0.99f, 0.85f, 0.21f, 0.6f}));
    for (int p = 0; p < 25; ++p)
      f.quads.push_back(quad(2, 30.f + float(p * 37 % 140), 150.f + float(p * 53 % 150), 14, 14,
                             {1, 0.9f, 0.4f, 1}, float(p * 29)));
    out.push_back({"backdrop under a panel", f});
  }
  {
    // A popup: the screen, a translucent mask, an opaque panel narrower than the screen, its
    // buttons, and a list cut by a clip.
    Frame f;
    f.quads.push_back(quad(0, 0, 0, kW, kH, kWhite));
    f.quads.push_back(quad(4, 0, 0, kW, kH, {0, 0, 0, 0.6f}));
    f.quads.push_back(quad(3, 20.5f, 60.25f, 160, 200, kWhite));
    const SDL_Rect list{30, 90, 140, 120};
    for (int i = 0; i < 6; ++i)
      f.quads.push_back(quad(0, 30, 70.f + float(i) * 30, 140, 28, {1, 1, 1, 1}, 0, list));
    f.quads.push_back(quad(-1, 40, 220, 50, 24, {0.2f, 0.6f, 0.3f, 1}));
    f.quads.push_back(quad(-1, 110, 220, 50, 24, {0.7f, 0.2f, 0.2f, 1}));
    f.quads.push_back(quad(1, 150, 40, 40, 40, kWhite));
    out.push_back({"popup over a mask", f});
  }
  {
    // Opaque panels on the clear, in the same rows: apart, touching, overlapping, one inside
    // another, the wider found first or last; glows over them all.
    Frame f;
    f.quads.push_back(quad(3, 10, 10, 50, 100, {0.5f, 0.5f, 0.5f, 1}));
    f.quads.push_back(quad(-1, 120, 30, 60, 60, {0.2f, 0.3f, 0.9f, 1}));
    f.quads.push_back(quad(-1, 60, 50, 60, 30, {0.9f, 0.3f, 0.2f, 1}));
    f.quads.push_back(quad(0, 0, 150.5f, 90, 40, kWhite));
    f.quads.push_back(quad(0, 30, 140, 20, 80, kWhite));
    f.quads.push_back(quad(0, 150, 160, 50, 20, kWhite));
    f.quads.push_back(quad(4, 20, 240, 160, 40, {0.1f, 0.6f, 0.1f, 1}, 15));
    for (int i = 0; i < 12; ++i)
      f.quads.push_back(quad(2, float(i * 17 - 10), float(i * 27), 60, 60, {1, 1, 1, 0.9f}));
    f.quads.push_back(quad(-1, 0, 0, kW, kH, {0.3f, 0.2f, 0.1f, 0.25f}));
    out.push_back({"panels on the clear", f});
  }
  {
    // A fade: the scene, an opaque black quad over all of it, the interface above.
    Frame f;
    f.clear = 0x80000000u;
    f.quads.push_back(quad(0, 0, 0, kW, kH, kWhite));
    for (int i = 0; i < 10; ++i)
      f.quads.push_back(quad(2, float(i * 19), float(i * 31), 50, 50, {1, 1, 1, 0.8f}));
    f.quads.push_back(quad(4, -0.5f, -0.5f, kW + 1.f, kH + 1.f, {0, 0, 0, 1}));
    f.quads.push_back(quad(1, 80, 20, 40, 40, kWhite));
    f.quads.push_back(quad(-1, 10, 300, 180, 20, {1, 1, 1, 0.5f}));
    out.push_back({"fade to black", f});
  }
  {
    // Seeded random quads of every kind: frames, plain colours, tints down to the faintest,
    // turned, mirrored, slanted, tiny to larger than the screen, off its edges, clipped.
    Frame f;
    Random random(2024);
    for (int i = 0; i < 600; ++i) {
      const int frame = random.rangeExclusive(-1, 5);
      const float w =
          random.rangeFloat(1, 1.3f * kW) * (random.rangeExclusive(0, 4) == 0 ? -1.f : 1.f);
      const float h = random.rangeFloat(1, 0.8f * kH);
      const float x = random.rangeFloat(-0.3f * kW, kW), y = random.rangeFloat(-0.3f * kH, kH);
      const bool opaque = random.rangeExclusive(0, 3) == 0;
      const Color tint{random.rangeFloat(0, 1), random.rangeFloat(0, 1), random.rangeFloat(0, 1),
                       opaque                             ? 1
                       : random.rangeExclusive(0, 6) == 0 ? 1.f / 255
                                                          : random.rangeFloat(0, 1)};
      const float angle = random.rangeExclusive(0, 3) == 0 ? random.rangeFloat(0, 360) : 0;
      SDL_Rect clip = kWhole;
      if (random.rangeExclusive(0, 5) == 0) {  // inside the target, as the back end clips
        clip.x = random.rangeExclusive(0, kW / 2);
        clip.y = random.rangeExclusive(0, kH / 2);
        clip.w = random.rangeExclusive(0, kW - clip.x);
        clip.h = random.rangeExclusive(0, kH - clip.y);
      }
      Drawn d = quad(frame, x, y, w, h, tint, angle, clip);
      if (d.texture == 0 && random.rangeExclusive(0, 2) == 0) {
        // Any part of the page, mirrored or not, its edges between texels (as atlas frames
        // whose corners do not fall on whole texels are).
        const float u0 = random.rangeFloat(0, 1), u1 = random.rangeFloat(0, 1);
        const float v0 = random.rangeFloat(0, 1), v1 = random.rangeFloat(0, 1);
        const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int c = 0; c < 4; ++c)
          d.v[c].uv = uv[c];
      }
      if (random.rangeExclusive(0, 4) == 0) {
        // Slanted sides, top and bottom level (italic text, a leaning banner).
        const float lean = random.rangeFloat(-h, h);
        d.v[2].position.x += lean;
        d.v[3].position.x += lean;
      }
      f.quads.push_back(d);
    }
    out.push_back({"random quads", f});
  }
  return out;
}

class SoftwareFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = atlasPage();
    white_ = makeSurface(8, 8);
    SDL_FillRect(white_.get(), nullptr, 0xffffffffu);
    pageMap_ = OpacityMap(page_.get());
    whiteMap_ = OpacityMap(white_.get());
  }
  void TearDown() override { SoftwareBlitter::setShortcuts(true); }

  SDL_Surface* texture(const Drawn& d) const {
    return d.texture < 0 ? nullptr : d.texture == 0 ? page_.get() : white_.get();
  }
  const OpacityMap* map(const Drawn& d) const {
    return d.texture < 0 ? nullptr : d.texture == 0 ? &pageMap_ : &whiteMap_;
  }

  // Each quad at once, the way the back end drew before frames were collected.
  Surface drawAtOnce(const Frame& f, bool shortcuts) {
    Surface s = makeSurface(kW, kH);
    SDL_FillRect(s.get(), nullptr, f.clear);
    SoftwareBlitter::setShortcuts(shortcuts);
    for (const Drawn& d : f.quads)
      EXPECT_TRUE(SoftwareBlitter::drawQuad(s.get(), d.clip, texture(d), d.v, map(d)));
    SoftwareBlitter::setShortcuts(true);
    return s;
  }

  Surface drawCollected(const Frame& f, int threads, bool culling) {
    Surface s = makeSurface(kW, kH);
    SoftwareFrame frame(threads);
    frame.setCulling(culling);
    frame.begin(s.get(), f.clear);
    for (const Drawn& d : f.quads)
      EXPECT_TRUE(frame.add(d.clip, texture(d), d.v, map(d)));
    frame.finish();
    EXPECT_FALSE(frame.pending());
    return s;
  }

  Surface page_, white_;
  OpacityMap pageMap_, whiteMap_;
};

// The first pixel that differs, or "" when none does.
std::string difference(SDL_Surface* expected, SDL_Surface* actual) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (pixel(expected, x, y) != pixel(actual, x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %08x expected, %08x drawn", x, y,
                      pixel(expected, x, y), pixel(actual, x, y));
        return text;
      }
  return "";
}

TEST_F(SoftwareFrameTest, CollectedFramesMatchEveryQuadDrawnAtOnce) {
  for (const auto& [name, f] : frames()) {
    SCOPED_TRACE(name);
    Surface reference = drawAtOnce(f, false);
    EXPECT_EQ(difference(reference.get(), drawAtOnce(f, true).get()), "") << "shortcuts";
    EXPECT_EQ(difference(reference.get(), drawCollected(f, 1, false).get()), "") << "bands";
    EXPECT_EQ(difference(reference.get(), drawCollected(f, 1, true).get()), "")
        << "covered parts left out";
    EXPECT_EQ(difference(reference.get(), drawCollected(f, 4, true).get()), "") << "four threads";
  }
}

// What is left out: the stacked pages' first page and the clear under them, and nothing of a
// page that only looks opaque (one texel of 254).
TEST_F(SoftwareFrameTest, OnlyWhatOpaqueQuadsCoverIsLeftOut) {
  SoftwareBlitter::Quad q;
  const Drawn page = quad(0, 0, 0, kW, kH, kWhite);
  ASSERT_TRUE(SoftwareBlitter::prepare(kWhole, page_.get(), page.v, &pageMap_, q));
  EXPECT_TRUE(q.opaque);
  const Drawn glassy = quad(3, 0, 0, kW, kH, kWhite);
  ASSERT_TRUE(SoftwareBlitter::prepare(kWhole, page_.get(), glassy.v, &pageMap_, q));
  EXPECT_FALSE(q.opaque);
  const Drawn faded = quad(0, 0, 0, kW, kH, {1, 1, 1, 0.99f});
  ASSERT_TRUE(SoftwareBlitter::prepare(kWhole, page_.get(), faded.v, &pageMap_, q));
  EXPECT_FALSE(q.opaque);
  ASSERT_TRUE(SoftwareBlitter::prepare(kWhole, page_.get(), page.v, nullptr, q));
  EXPECT_FALSE(q.opaque) << "no map: nothing is known opaque";

  // A page that hides the one under it: the lower one's pixels never show, whatever it is.
  Surface s = makeSurface(kW, kH);
  SoftwareFrame frame(1);
  frame.begin(s.get(), 0xffff00ffu);
  const Drawn under = quad(2, 0, 0, kW, kH, kWhite);
  const Drawn over = quad(0, 0, 0, kW, kH, kWhite);
  ASSERT_TRUE(frame.add(kWhole, page_.get(), under.v, &pageMap_));
  ASSERT_TRUE(frame.add(kWhole, page_.get(), over.v, &pageMap_));
  frame.finish();
  Surface alone = makeSurface(kW, kH);
  SoftwareBlitter::drawQuad(alone.get(), kWhole, page_.get(), over.v);
  EXPECT_EQ(difference(alone.get(), s.get()), "");
}

TEST(OpacityMapTest, RunsAndOpaqueFrames) {
  Surface s = makeSurface(8, 3);
  // Row 0: clear, clear, partial, full x4, partial; rows 1 and 2 full but one partial texel.
  const uint32_t row0[8] = {0,          0x00ffffff, 0x80ffffff, 0xff000000,
                            0xff123456, 0xffffffff, 0xff000001, 0x01000000};
  for (int x = 0; x < 8; ++x) {
    pixel(s.get(), x, 0) = row0[x];
    pixel(s.get(), x, 1) = 0xff808080u;
    pixel(s.get(), x, 2) = x == 6 ? 0xfe808080u : 0xff808080u;
  }
  OpacityMap map(s.get());
  ASSERT_EQ(map.width(), 8);
  ASSERT_EQ(map.height(), 3);
  ASSERT_EQ(map.rowEnd(0) - map.rowBegin(0), 4);
  EXPECT_EQ(map.rowBegin(0)[0].begin, 0);
  EXPECT_EQ(map.rowBegin(0)[0].cover, OpacityMap::Cover::Clear);
  EXPECT_EQ(map.rowBegin(0)[1].begin, 2);
  EXPECT_EQ(map.rowBegin(0)[1].cover, OpacityMap::Cover::Partial);
  EXPECT_EQ(map.rowBegin(0)[2].begin, 3);
  EXPECT_EQ(map.rowBegin(0)[2].cover, OpacityMap::Cover::Full);
  EXPECT_EQ(map.rowBegin(0)[3].begin, 7);
  EXPECT_EQ(map.rowBegin(0)[3].cover, OpacityMap::Cover::Partial);
  EXPECT_TRUE(map.opaque(3, 0, 6, 0));
  EXPECT_FALSE(map.opaque(2, 0, 6, 0));
  EXPECT_FALSE(map.opaque(3, 0, 7, 0));
  EXPECT_TRUE(map.opaque(0, 1, 7, 1));
  EXPECT_TRUE(map.opaque(3, 0, 6, 1));
  EXPECT_FALSE(map.opaque(3, 0, 6, 2)) << "texel (6, 2) is 254";
  EXPECT_TRUE(map.opaque(0, 2, 5, 2));
  EXPECT_TRUE(map.opaque(7, 2, 7, 2));
  EXPECT_FALSE(map.opaque(0, 0, 8, 1)) << "outside the picture";
  EXPECT_FALSE(map.opaque(-1, 1, 3, 1));
  EXPECT_FALSE(OpacityMap().opaque(0, 0, 0, 0));
}

// Wide rows (an atlas page): the run found for every column is the one a walk from the row's
// start finds, whether the runs change inside a block of 64 columns, at its edge or not at all.
TEST(OpacityMapTest, TheRunOfEveryColumnInWideRows) {
  constexpr int kW = 300, kH = 4;
  Surface s = makeSurface(kW, kH);
  Random random(7);
  // Row 0 changes anywhere, row 1 at every block's edge, row 2 never; row 3 is all opaque.
  for (int y = 0; y < kH; ++y) {
    uint32_t a = 0;
    for (int x = 0; x < kW; ++x) {
      const bool change = y == 1 ? x % 64 == 0 : y == 2 ? false : random.rangeExclusive(0, 9) == 0;
      if (x == 0 || change) a = uint32_t(random.rangeExclusive(0, 3)) * 127;
      pixel(s.get(), x, y) = (y == 3 ? 255u : a) << 24;
    }
  }
  OpacityMap map(s.get());
  for (int y = 0; y < kH; ++y) {
    const OpacityMap::Run* walk = map.rowBegin(y);
    for (int x = 0; x < kW; ++x) {
      while (walk + 1 != map.rowEnd(y) && (walk + 1)->begin <= x)
        ++walk;
      ASSERT_EQ(map.runAt(y, x), walk) << "row " << y << " column " << x;
    }
  }
  EXPECT_EQ(map.rowEnd(3) - map.rowBegin(3), 1);
  EXPECT_TRUE(map.opaque(0, 3, kW - 1, 3));
}

// The back end: the same frame collected and drawn at once, with SDL's own geometry (a
// polygon) in the middle of it, which the collected quads below must land under.
// Draws the same frame on r, with SDL's geometry (a polygon) in the middle.
PixelImage drawSample(SdlRenderer& r) {
  Surface page = atlasPage();
  auto texture = r.createTexture(page.get(), "page");
  const float w = float(r.outputWidth()), h = float(r.outputHeight());
  const Vec2 whole[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const Vec2 frame0[4] = {{0, 0}, {0.25f, 0}, {0.25f, 1}, {0, 1}};
  const Vec2 frame1[4] = {{0.25f, 0}, {0.5f, 0}, {0.5f, 1}, {0.25f, 1}};
  r.beginFrame({0.1f, 0.2f, 0.3f, 1});
  r.drawQuad(texture.get(), whole, frame0, {1, 1, 1, 1});
  const Vec2 star[5] = {{48, 10}, {90, 60}, {70, 250}, {20, 250}, {5, 60}};
  r.fillPolygon(star, 5, {0.9f, 0.1f, 0.1f, 0.7f});
  const Vec2 tile[4] = {{10, 40}, {60, 40}, {60, 90}, {10, 90}};
  r.drawQuad(texture.get(), tile, frame1, {1, 1, 1, 1});
  r.setClip(Rect{20, 100, 50, 30});
  r.drawQuad(texture.get(), whole, frame0, {1, 1, 1, 0.5f});
  r.setClip(std::nullopt);
  // Released by its owner before the frame is drawn: still drawn right.
  auto passing = r.createTexture(page.get(), "passing");
  r.drawQuad(passing.get(), tile, frame1, {0.5f, 1, 1, 1});
  passing.reset();
  PixelImage image;
  EXPECT_TRUE(r.readPixels(image));
  EXPECT_EQ(r.stats().directQuads, 4);
  EXPECT_EQ(r.stats().drawCalls, 1);
  return image;
}

TEST(SdlRendererCollectingTest, CollectedFrameMatchesDrawingAtOnce) {
  auto draw = [](bool collecting, int threads) {
    auto r = SdlRenderer::createOffscreen(96, 320);
    EXPECT_TRUE(r);
    r->setCollecting(collecting);
    r->setDrawThreads(threads);
    return drawSample(*r);
  };
  const PixelImage atOnce = draw(false, 1);
  for (int threads : {1, 3}) {  // 3 threads share the ten bands
    const PixelImage collected = draw(true, threads);
    ASSERT_EQ(collected.width(), atOnce.width());
    EXPECT_EQ(std::memcmp(collected.data(), atOnce.data(), size_t(96 * 320 * 4)), 0)
        << threads << " threads";
  }
}

// A window on SDL's software renderer (no GPU): the blitter writes the window's own surface, and
// the frame is the same collected or drawn at once.
TEST(SdlRendererCollectingTest, SoftwareWindowIsDrawnByTheBlitter) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  auto draw = [](bool collecting) {
    PixelImage image;
    auto window = Window::create("test", 96, 320);
    if (!window) return image;
    auto r = SdlRenderer::createForWindow(*window, false, false);
    EXPECT_TRUE(r);
    if (!r) return image;
    EXPECT_EQ(r->kind(), SdlRenderer::Kind::Software);
    EXPECT_TRUE(r->directDrawing()) << "the dummy driver's window surface is 32-bit RGB";
    r->setCollecting(collecting);
    image = drawSample(*r);
    r->present();
    return image;
  };
  const PixelImage atOnce = draw(false), collected = draw(true);
  ASSERT_EQ(atOnce.width(), 96);
  ASSERT_EQ(collected.width(), 96);
  EXPECT_EQ(std::memcmp(collected.data(), atOnce.data(), size_t(96 * 320 * 4)), 0);
  // The same picture as the off-screen back end draws, but for alpha (a window shows none).
  auto offscreen = SdlRenderer::createOffscreen(96, 320);
  const PixelImage reference = drawSample(*offscreen);
  int differing = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 96; ++x) {
      auto a = collected.at(x, y), b = reference.at(x, y);
      differing += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  EXPECT_EQ(differing, 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace qv
