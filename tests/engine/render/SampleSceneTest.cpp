#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/sample/SampleScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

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
  Rgba at(const PixelImage& img, Vec2 world) {
    Vec2 o = app.camera().worldToOutput(world);
    return img.at(int(o.x), int(o.y));
  }
  // A point of the interface, in canvas units from the bottom-left, as output pixels.
  Vec2 canvasToOutput(Vec2 p) {
    float k = Canvas::all().at(0)->scaleFactor(app.renderer().outputWidth(),
                                               app.renderer().outputHeight());
    return app.camera().screenToOutput(p * k);
  }
  Rgba atCanvas(const PixelImage& img, Vec2 p) {
    Vec2 o = canvasToOutput(p);
    return img.at(int(o.x), int(o.y));
  }
  AppRunner app;
};

// The headless frame of the sample scene shows every feature where it should be, at several
// phone sizes of one shape (the camera and the canvas follow each).
TEST(SampleSceneTest, HeadlessScreenshotShowsTheExpectedColours) {
  struct Size {
    int w, h;
  };
  for (Size s : {Size{540, 960}, Size{720, 1280}, Size{1080, 1920}}) {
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

    // The interface above the world: the button and the field in their colours, the title's
    // colour-tagged words in yellow.
    const Rect b = SampleScene::kButtonRect, f = SampleScene::kFieldRect;
    EXPECT_LE(distance(run.atCanvas(img, {b.x + 20, b.y + 20}), rgba(SampleScene::kButtonColor)), 6)
        << size << " button";
    EXPECT_LE(
        distance(run.atCanvas(img, {f.x + f.w - 20, f.y + 20}), rgba(SampleScene::kFieldColor)), 6)
        << size << " input field";
    const Rect t = SampleScene::kTitleRect;
    int yellow = 0;
    Vec2 t0 = run.canvasToOutput({t.x, t.y + t.h}), t1 = run.canvasToOutput({t.x + t.w, t.y});
    for (int y = int(t0.y); y < int(t1.y); ++y)
      for (int x = int(t0.x); x < int(t1.x); ++x)
        if (distance(img.at(x, y), rgba(SampleScene::kTitleYellow)) <= 40) ++yellow;
    EXPECT_GT(yellow, 20 * s.w / 540) << size << " yellow title text";
  }
}

// The same frame loop, driven by input: a tap on the button goes from the input queue through
// the event system to the button, and the skeleton keeps animating.
TEST(SampleSceneTest, ButtonTapsAndSkeletonMoves) {
  Random::seedAll(7);
  Headless run(540, 960, 100);
  ASSERT_TRUE(run.app.runFrame());
  auto* anim = GameObject::find("Figure")->getComponent<SkeletonAnimation>();
  ASSERT_TRUE(anim && anim->valid());
  EXPECT_EQ(anim->currentAnimationName(), "idle");
  PixelImage before, after;
  ASSERT_TRUE(run.app.capture(before));
  for (int i = 0; i < 15; ++i)
    ASSERT_TRUE(run.app.runFrame());
  ASSERT_TRUE(run.app.capture(after));
  // Around the figure (its arm swings) the picture changed.
  Vec2 o = run.app.camera().worldToOutput(SampleScene::kSkeletonBody);
  int changed = 0;
  for (int y = int(o.y) - 60; y < int(o.y) + 20; ++y)
    for (int x = int(o.x); x < int(o.x) + 60; ++x)
      if (distance(before.at(x, y), after.at(x, y)) > 30) ++changed;
  EXPECT_GT(changed, 20);

  const Rect b = SampleScene::kButtonRect;
  Vec2 centre = run.app.camera().outputToScreen(run.canvasToOutput({b.x + b.w / 2, b.y + b.h / 2}));
  Text* caption = GameObject::find("Canvas/Button/Label")->getComponent<Text>();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->text(), "Tap me");
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerDown, centre));
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerUp, centre));
  ASSERT_TRUE(run.app.runFrame());
  EXPECT_EQ(caption->text(), "Tapped 1");
  // A press off the button and a release on it is no click.
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerDown, {5, 5}));
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerUp, centre));
  ASSERT_TRUE(run.app.runFrame());
  EXPECT_EQ(caption->text(), "Tapped 1");
}

TEST(SampleSceneTest, ScreenshotFileHoldsTheFrame) {
  // Into a folder that does not exist yet: the run makes it.
  auto dir = std::filesystem::temp_directory_path() / ("qv_sample_" + std::to_string(::getpid()));
  auto path = dir / "shots" / "sample.png";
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
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
