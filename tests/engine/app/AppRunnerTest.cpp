/*
 * Runs the whole application loop for a few frames without needing a real screen. An AppRunner is
 * built from options, must pass init() before anything else is used, and then advances through
 * run() or single runFrame() calls until its frame limit. The tests follow what a frame does on
 * the way: input is taken or dropped, components update, render passes draw in order and the
 * camera follows the window size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/AppRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Window.h"
#include "engine/ui/InterfaceLayer.h"

#include <SDL.h>

namespace qv {
namespace {

struct CountUpdates : Component {
  int updates = 0;
  void update() override { ++updates; }
};

// Without headless it asks for the null renderer, so neither choice opens a window. The small 64 x
// 96 size fits the pixel positions checked below.
AppOptions optionsFor(bool headless, int frames) {
  AppOptions o;
  o.headless = headless;
  o.nullRenderer = !headless;
  o.width = 64;
  o.height = 96;
  o.frames = frames;
  return o;
}

TEST(AppRunnerTest, NullBackEndRunsTheLogicForTheFramesAskedAndHasNoPixels) {
  AppOptions o = optionsFor(false, 7);
  auto path = std::filesystem::temp_directory_path() / "qv_null_shot.png";
  o.screenshot = path.string();
  AppRunner app(o);
  ASSERT_TRUE(app.init());
  EXPECT_EQ(app.mode(), AppRunner::Mode::Null);
  EXPECT_TRUE(app.engine().clock().isVirtual());
  app.engine().scenes().registerScene("S", [](Scene&) {});
  app.engine().scenes().loadScene("S");
  auto* c = GameObject::create("C")->addComponent<CountUpdates>();
  EXPECT_EQ(app.run(), 1) << "the screenshot asked for cannot be written: the run fails";
  EXPECT_EQ(app.framesRun(), 7);
  EXPECT_EQ(c->updates, 7);
  // The virtual clock moves a fixed 1/60 second per frame, whatever the real speed, so seven
  // frames give about 0.1167 s.
  EXPECT_NEAR(app.engine().clock().time(), 7.0 / 60, 1e-6);
  LogCapture log;
  std::string error;
  EXPECT_FALSE(app.saveScreenshot(path.string(), &error));
  EXPECT_NE(error.find("null renderer"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppRunnerTest, InterfacePassDrawsAboveTheWorldAndFramesEndWhenAsked) {
  AppRunner app(optionsFor(true, 3));
  ASSERT_TRUE(app.init());
  EXPECT_EQ(Camera::main(), &app.camera());
  EXPECT_EQ(app.camera().pixelWidth(), 64);
  std::vector<std::string> seen;
  // Registered before the world pass on purpose: the pass constant, not the order of registration,
  // decides what is drawn first.
  app.pipeline().addPass(RenderPipeline::kInterfacePass, "interface",
                         [&](Renderer& r, const Camera&) {
                           seen.push_back("interface");
                           r.fillRect({0, 0, 32, 96}, {0, 0, 1, 1});
                         });
  app.pipeline().addPass(RenderPipeline::kWorldPass, "world-extra",
                         [&](Renderer& r, const Camera&) {
                           seen.push_back("world");
                           r.fillRect({0, 0, 64, 96}, {1, 0, 0, 1});
                         });
  ASSERT_TRUE(app.runFrame());
  EXPECT_EQ(seen, (std::vector<std::string>{"world", "interface"}));
  PixelImage img;
  ASSERT_TRUE(app.capture(img));
  // The blue rectangle covers x from 0 to 32 and the red one the full width of 64, so x = 10 lies
  // under both and x = 50 under red alone.
  EXPECT_EQ(img.at(10, 50), (PixelImage::Rgba{0, 0, 255, 255})) << "interface on top";
  EXPECT_EQ(img.at(50, 50), (PixelImage::Rgba{255, 0, 0, 255})) << "world below";

  // Events are taken in the frame's input step or dropped at its end, never kept for ever.
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerMove, {1, 1}));
  EXPECT_TRUE(app.runFrame());
  EXPECT_TRUE(InputQueue::main().empty());
  EXPECT_FALSE(app.runFrame()) << "the third of three frames is the last";
  EXPECT_FALSE(app.runFrame());
  EXPECT_EQ(app.framesRun(), 3);
}

// A real window (SDL's dummy video driver in tests): resizing it reaches the camera and the
// input queue on the next frame.
TEST(AppRunnerTest, WindowResizeChangesTheCamera) {
  AppOptions o;
  o.width = 540;
  o.height = 960;
  o.frames = 10;
  o.softwareRenderer = true;
  AppRunner app(o);
  std::string error;
  if (!app.init(&error)) GTEST_SKIP() << "no video driver here: " << error;
  ASSERT_TRUE(app.window());
  EXPECT_EQ(app.camera().pixelWidth(), 540);
  // This test reads the queue itself, in place of the interface's event system.
  app.interface().events().detach();
  std::vector<InputEvent> resizes;
  app.engine().addFrameHook(FramePhase::Input, [&] {
    // take() empties the queue, so a resize is counted once even if the hook runs again.
    for (const InputEvent& e : InputQueue::main().take())
      if (e.type == InputEventType::Resize) resizes.push_back(e);
  });
  // Read before the resize, for comparison. The view reaches 5 units above its centre, so the
  // right edge is at 5 * 540 / 960 = 2.8125; afterwards it is at about 8.89 while the top stays at
  // 5.
  Vec2 before = app.camera().viewportToWorld({1, 1});
  SDL_SetWindowSize(app.window()->native(), 960, 540);
  // The new size reaches the camera during this frame, not in the SDL call itself.
  ASSERT_TRUE(app.runFrame());
  EXPECT_EQ(app.camera().pixelWidth(), 960);
  EXPECT_EQ(app.camera().pixelHeight(), 540);
  Vec2 after = app.camera().viewportToWorld({1, 1});
  EXPECT_NEAR(before.x, 2.8125f, 1e-4);
  EXPECT_NEAR(after.x, 5 * 960.f / 540.f, 1e-3);
  EXPECT_NEAR(after.y, 5, 1e-5);
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].width, 960);
  EXPECT_EQ(resizes[0].height, 540);
  PixelImage img;
  ASSERT_TRUE(app.capture(img));
  EXPECT_EQ(img.width(), 960);
}

TEST(AppRunnerTest, BadSizeFailsToStartWithAMessage) {
  AppOptions o = optionsFor(true, 1);
  // A zero width must make init() return false with a message.
  o.width = 0;
  AppRunner app(o);
  std::string error;
  EXPECT_FALSE(app.init(&error));
  EXPECT_NE(error.find("bad off-screen size"), std::string::npos) << error;
}

}  // namespace
}  // namespace qv
