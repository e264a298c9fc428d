/*
 * Draws quads into a 100 x 100 off-screen target and checks single pixels to prove masks, line
 * geometry, texture tiling and sprite placement. Tests fill the queue first; the first pixel probe
 * draws the queue and reads the frame back, and later probes reuse that picture. A test that draws
 * several frames therefore has to reset the queue, the picture and the target between them. Every
 * test runs once per drawing path.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/QuadBuilder.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/SdlRenderer.h"

namespace qv {
namespace {

using Rgba = PixelImage::Rgba;

// 100 x 100 pixels, 10 pixels per world unit, world origin at output pixel (50, 50). Run through
// the off-screen back end's own blitter and through SDL's geometry (what a window uses).
class LineAndMaskTest : public ::testing::TestWithParam<bool> {
 protected:
  // The test parameter picks the drawing path, and has to be set before anything is drawn. The
  // frame starts black, so a black probe means nothing was drawn there.
  void SetUp() override {
    renderer_ = SdlRenderer::createOffscreen(100, 100);
    ASSERT_TRUE(renderer_);
    renderer_->setDirectDrawing(GetParam());
    renderer_->beginFrame(Color::black());
  }

  // The pixel under a world point.
  Rgba at(Vec2 world) {
    // Draws lazily, once: quads or masks added after the first probe would not show until image_
    // is emptied again. World y points up while output y points down, so world (4, -4) is output
    // pixel (90, 90), and the cast to int picks the pixel that contains the point.
    if (image_.empty()) {
      queue_.draw(*renderer_, camera_);
      EXPECT_TRUE(renderer_->readPixels(image_));
    }
    Vec2 o = camera_.worldToOutput(world);
    return image_.at(int(o.x), int(o.y));
  }

  // The queue's size serves as the last sort field, so quads of equal order keep the order in
  // which they were added. That number restarts when the queue is cleared.
  void add(const RenderQueue::Quad& q, int order = 0) {
    SortKey k;
    k.push({0, order, 0, uint32_t(queue_.size())});
    queue_.add(k, q);
  }

  // 32 x 16 pixels: the left half red, the right half blue.
  std::shared_ptr<Texture> twoColourTexture() {
    // The surface belongs to this helper, which frees it once the texture has been created from
    // it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 16, 16}, right{16, 0, 16, 16};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    auto t = renderer_->createTexture(s, "two");
    SDL_FreeSurface(s);
    return t;
  }

  std::unique_ptr<SdlRenderer> renderer_;
  Camera camera_{100, 100};
  RenderQueue queue_;
  PixelImage image_;
};

// Compares colour only; alpha is ignored. The tolerance absorbs rounding differences between the
// two drawing paths.
bool near(Rgba a, Rgba b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

const Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kGreen{0, 255, 0, 255};

TEST_P(LineAndMaskTest, MaskedSpritesShowOnlyInsideTheMask) {
  auto masked = QuadBuilder::solid({10, 10}, {}, {1, 0, 0, 1});
  masked.mask = SpriteMaskInteraction::VisibleInsideMask;
  add(masked);
  add(QuadBuilder::solid({1, 1}, {{4, -4}}, {0, 1, 0, 1}), 1);  // not masked
  // Position and size: the mask covers x from -2 to 2 and y from -1 to 3. The probes below sit 0.2
  // to 0.3 units, two or three pixels, on either side of its edges.
  queue_.addMask({-2, -1, 4, 4});
  EXPECT_TRUE(near(at({0, 0}), kRed));
  EXPECT_TRUE(near(at({-1.8f, 2.8f}), kRed));
  EXPECT_TRUE(near(at({-2.3f, 0}), kBlack));
  EXPECT_TRUE(near(at({0, 3.3f}), kBlack));
  EXPECT_TRUE(near(at({0, -1.3f}), kBlack));
  EXPECT_TRUE(near(at({4, -4}), kGreen)) << "unmasked sprites ignore masks";
  EXPECT_FALSE(renderer_->clip()) << "the clip is restored after masked sprites";
}

TEST_P(LineAndMaskTest, MaskedSpritesWithNoMaskAreHidden) {
  auto masked = QuadBuilder::solid({10, 10}, {}, {1, 0, 0, 1});
  masked.mask = SpriteMaskInteraction::VisibleInsideMask;
  add(masked);
  EXPECT_TRUE(near(at({0, 0}), kBlack));
}

// Half-transparent white makes double drawing visible: one layer over black gives about 128, a
// second would raise it to about 192. The masks share the square from 0 to 2 on both axes, so (1,
// 1) lies in both, (-1, -1) and (3, 3) in one each, and (-3, 3) in neither.
TEST_P(LineAndMaskTest, OverlappingMasksDoNotDrawTwice) {
  auto masked = QuadBuilder::solid({10, 10}, {}, {1, 1, 1, 0.5f});
  masked.mask = SpriteMaskInteraction::VisibleInsideMask;
  add(masked);
  queue_.addMask({-2, -2, 4, 4});
  queue_.addMask({0, 0, 4, 4});
  Rgba once = at({-1, -1});
  EXPECT_NEAR(once.r, 128, 3);
  EXPECT_TRUE(near(at({1, 1}), once)) << "the overlap is as bright as one layer";
  EXPECT_TRUE(near(at({3, 3}), once));
  EXPECT_TRUE(near(at({-3, 3}), kBlack));
}

TEST_P(LineAndMaskTest, PlainLineCoversItsWidthAndLength) {
  std::vector<RenderQueue::Quad> quads;
  // A width of 1 reaches 0.5 to each side of the axis: y = 0.4 is covered and 0.7 is not. The ends
  // are not extended, so x = 3.3 stays black.
  QuadBuilder::line({-3, 0}, {3, 0}, 1, nullptr, 0, 0, {1, 1, 0, 1}, quads);
  ASSERT_EQ(quads.size(), 1u);
  add(quads[0]);
  EXPECT_TRUE(near(at({0, 0}), kYellow));
  EXPECT_TRUE(near(at({-2.9f, 0.4f}), kYellow));
  EXPECT_TRUE(near(at({0, 0.7f}), kBlack));
  EXPECT_TRUE(near(at({3.3f, 0}), kBlack));
}

TEST_P(LineAndMaskTest, DiagonalLineFollowsItsPoints) {
  std::vector<RenderQueue::Quad> quads;
  // The line is 0.3 wide on each side, while (1, -1) is about 1.41 units from it. An unrotated
  // bounding box would wrongly cover that point.
  QuadBuilder::line({-3, -3}, {3, 3}, 0.6f, nullptr, 0, 0, {1, 1, 0, 1}, quads);
  add(quads[0]);
  EXPECT_TRUE(near(at({1, 1}), kYellow));
  EXPECT_TRUE(near(at({-2, -2}), kYellow));
  EXPECT_TRUE(near(at({1, -1}), kBlack));
}

TEST_P(LineAndMaskTest, TexturedLineTilesAndScrolls) {
  auto tex = twoColourTexture();
  ASSERT_TRUE(tex);
  auto sprite = Sprite::fromTexture(tex);
  // One repeat every 2 world units: red for the first unit of each repeat, blue for the second.
  struct Case {
    float offset;
    float x;  // world x along a line from -3 to 3
    Rgba expected;
  };
  // The texture column is (x + 3) * 0.5 + offset, keeping the fraction; below one half is red. At
  // x = -2.5 that gives 0.25, red; an offset of 0.5 makes it 0.75, blue; an offset of 3 makes it
  // 3.25, which is 0.25 again.
  const Case cases[] = {
      {0, -2.5f, kRed},
      {0, -1.5f, kBlue},
      {0, -0.5f, kRed},
      {0, 0.5f, kBlue},
      {0, 2.5f, kBlue},
      // Scrolled by half a repeat, the colours swap.
      {0.5f, -2.5f, kBlue},
      {0.5f, -1.5f, kRed},
      {0.5f, 2.5f, kRed},
      // Whole repeats of scrolling change nothing.
      {3, -2.5f, kRed},
      {-1, 0.5f, kBlue},
  };
  for (const Case& c : cases) {
    std::vector<RenderQueue::Quad> quads;
    QuadBuilder::line({-3, 0}, {3, 0}, 1, sprite.get(), 0.5f, c.offset, Color::white(), quads);
    for (const auto& q : quads) {
      // Repeats have to come from cutting the line into several quads, each staying inside the
      // texture, and not from coordinates beyond 0 to 1.
      for (const Vec2& uv : q.uvs) {
        EXPECT_GE(uv.x, 0);
        EXPECT_LE(uv.x, 1);
      }
    }
    // Three resets per case: the old quads, the cached picture and the pixels already drawn.
    // Without clearing image_, the probes would keep answering from the previous case.
    queue_.clear();
    image_ = {};
    renderer_->beginFrame(Color::black());
    for (const auto& q : quads)
      add(q);
    EXPECT_TRUE(near(at({c.x, 0}), c.expected))
        << "offset " << c.offset << " x " << c.x << " got " << int(at({c.x, 0}).r) << ","
        << int(at({c.x, 0}).b);
  }
}

TEST_P(LineAndMaskTest, FlippedAndRotatedSprites) {
  // At 8 pixels per unit the 32 x 16 texture spans x from -2 to 2 and y from -1 to 1 around its
  // central pivot, so probes at x = -1 and 1 fall in the middle of each colour.
  auto sprite = Sprite::fromTexture(twoColourTexture(), 8);  // 4 x 2 world units
  struct Case {
    const char* what;
    Placement at;
    bool flipX;
    Vec2 probe;
    Rgba expected;
  };
  // Each probe can be traced back to the unplaced sprite. Turning 90 degrees counterclockwise
  // carries (-1, 0) to (0, -1), hence red below. For the scaled one, (1.5 - 2) / 0.5 = -1, again
  // the red half.
  const Case cases[] = {
      {"plain: red on the left", {}, false, {-1, 0}, kRed},
      {"plain: blue on the right", {}, false, {1, 0}, kBlue},
      {"flipX mirrors about the pivot", {}, true, {-1, 0}, kBlue},
      {"rotated 90 degrees: left goes down", {{0, 0}, 90, {1, 1}}, false, {0, -1}, kRed},
      {"negative scale mirrors like a flip", {{0, 0}, 0, {-1, 1}}, false, {1, 0}, kRed},
      {"scaled and moved", {{2, 2}, 0, {0.5f, 0.5f}}, false, {1.5f, 2}, kRed},
  };
  for (const Case& c : cases) {
    queue_.clear();
    image_ = {};
    renderer_->beginFrame(Color::black());
    add(QuadBuilder::sprite(*sprite, c.at, Color::white(), c.flipX, false));
    EXPECT_TRUE(near(at(c.probe), c.expected)) << c.what;
  }
}

// Names the two runs: true draws through the blitter directly, false through SDL's geometry.
INSTANTIATE_TEST_SUITE_P(BothPaths, LineAndMaskTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "SdlGeometry"; });

}  // namespace
}  // namespace qv
