#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/app/AppRunner.h"
#include "engine/core/Random.h"
#include "engine/sample/SampleScene.h"

namespace qv {
namespace {

using Rgba = PixelImage::Rgba;

Rgba rgba(Color c, float k = 1) {
  auto ch = [k](float v) { return uint8_t(std::lround(v * k * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

int distance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Headless {
  explicit Headless(int w, int h, int frames = 20) : app(options(w, h, frames)) {
    EXPECT_TRUE(app.init());
    SampleScene::registerScene(app.engine().scenes(), app.renderer());
    app.engine().scenes().loadScene(SampleScene::kName);
  }
  static AppOptions options(int w, int h, int frames) {
    AppOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.frames = frames;
    return o;
  }
  Rgba at(const PixelImage& img, Vec2 world) const {
    Vec2 o = const_cast<AppRunner&>(app).camera().worldToOutput(world);
    return img.at(int(o.x), int(o.y));
  }
  AppRunner app;
};

// The headless frame of the sample scene shows every feature where it should be, at several
// window shapes (the camera follows each).
TEST(SampleSceneTest, HeadlessScreenshotShowsTheExpectedColours) {
  struct Size {
    int w, h;
  };
  for (Size s : {Size{540, 960}, Size{720, 1280}, Size{600, 800}}) {
    Random::seedAll(7);
    Headless run(s.w, s.h);
    EXPECT_EQ(run.app.run(), 0);
    EXPECT_EQ(run.app.framesRun(), 20);
    PixelImage img;
    ASSERT_TRUE(run.app.capture(img));
    ASSERT_EQ(img.width(), s.w);
    ASSERT_EQ(img.height(), s.h);
    std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    struct Point {
      const char* what;
      Vec2 world;
      Rgba expected;
    };
    std::vector<Point> points = {
        {"background", SampleScene::kEmptyPoint, rgba(SampleScene::kBackground)},
        {"boss", SampleScene::kBossOnly, rgba(SampleScene::kBoss)},
        {"effect layer above boss layer", SampleScene::kEffectOverBoss, rgba(SampleScene::kEffect)},
        {"pet body", SampleScene::kPetBodyPoint, rgba(SampleScene::kPetBody)},
        {"pet eye above its body inside the group", SampleScene::kPetEyePoint,
         rgba(SampleScene::kPetEye)},
        {"bar fill inside the mask", SampleScene::kBarFilled, rgba(SampleScene::kBarFill)},
        {"bar fill hidden outside the mask", SampleScene::kBarHidden, rgba(SampleScene::kBarEmpty)},
    };
    // Tiles are white hexagons (230 inside the rim) tinted per colour.
    for (int i = 0; i < 5; ++i)
      points.push_back(
          {"tile", SampleScene::kTilePoints[i], rgba(SampleScene::kTiles[i], 230.f / 255)});
    for (const Point& p : points) {
      Rgba got = run.at(img, p.world);
      EXPECT_LE(distance(got, p.expected), 6) << size << " " << p.what << ": got " << int(got.r)
                                              << "," << int(got.g) << "," << int(got.b);
    }
    Rgba line = run.at(img, SampleScene::kLinePoint);
    EXPECT_TRUE(distance(line, rgba(SampleScene::kLineA)) <= 6 ||
                distance(line, rgba(SampleScene::kLineB)) <= 6)
        << size << " line: " << int(line.r) << "," << int(line.g) << "," << int(line.b);

    // Particles: a good number of pixels in their area differ from the background.
    Rect a = SampleScene::kParticleArea;
    Vec2 tl = run.app.camera().worldToOutput({a.x, a.y + a.h});
    Vec2 br = run.app.camera().worldToOutput({a.x + a.w, a.y});
    int lit = 0;
    for (int y = int(tl.y); y < int(br.y); ++y)
      for (int x = int(tl.x); x < int(br.x); ++x)
        if (distance(img.at(x, y), rgba(SampleScene::kBackground)) > 40) ++lit;
    EXPECT_GT(lit, 50) << size << " particles";
  }
}

TEST(SampleSceneTest, ScreenshotFileHoldsTheFrame) {
  auto path =
      std::filesystem::temp_directory_path() / ("qv_sample_" + std::to_string(::getpid()) + ".png");
  AppOptions o = Headless::options(540, 960, 5);
  o.screenshot = path.string();
  {
    AppRunner app(o);
    ASSERT_TRUE(app.init());
    SampleScene::registerScene(app.engine().scenes(), app.renderer());
    app.engine().scenes().loadScene(SampleScene::kName);
    app.run();
  }
  SDL_Surface* s = IMG_Load(path.string().c_str());
  ASSERT_TRUE(s) << IMG_GetError();
  SDL_Surface* rgba32 = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_TRUE(rgba32);
  EXPECT_EQ(rgba32->w, 540);
  EXPECT_EQ(rgba32->h, 960);
  Camera cam(540, 960);
  Vec2 o2 = cam.worldToOutput(SampleScene::kBossOnly);
  auto* p = static_cast<uint8_t*>(rgba32->pixels) + int(o2.y) * rgba32->pitch + int(o2.x) * 4;
  EXPECT_LE(distance({p[0], p[1], p[2], p[3]}, rgba(SampleScene::kBoss)), 6);
  SDL_FreeSurface(rgba32);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace qv
