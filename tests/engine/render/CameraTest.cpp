/*
 * Checks that the camera's conversions between screen pixels, viewport fractions, output pixels
 * and world units agree in both directions. The expected view is always 10 world units tall, so
 * only its width follows the window's aspect ratio. One test walks corners and centre over several
 * window sizes; the others move the camera or resize it and read the results back.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"

namespace qv {
namespace {

void expectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

struct Size {
  int w, h;
};

// Phone portrait, a high-DPI drawable, a tablet, landscape, odd sizes.
const Size kSizes[] = {{540, 960}, {1080, 1920}, {768, 1024}, {1920, 1080}, {375, 812}, {17, 31}};

TEST(CameraTest, CornersMapToTheVisibleWorldAndBack) {
  for (Size s : kSizes) {
    Camera cam(s.w, s.h);
    std::string what = std::to_string(s.w) + "x" + std::to_string(s.h);
    // Half the view's width: 5 units of half height times the aspect ratio, so 540x960 gives
    // 2.8125.
    float hw = 5.f * float(s.w) / float(s.h);
    struct Corner {
      Vec2 screen, viewport, world;
    };
    const Corner corners[] = {
        {{0, 0}, {0, 0}, {-hw, -5}},
        {{float(s.w), 0}, {1, 0}, {hw, -5}},
        {{0, float(s.h)}, {0, 1}, {-hw, 5}},
        {{float(s.w), float(s.h)}, {1, 1}, {hw, 5}},
        {{float(s.w) / 2, float(s.h) / 2}, {0.5f, 0.5f}, {0, 0}},
    };
    for (const Corner& c : corners) {
      expectNear(cam.screenToWorld(c.screen), c.world, 1e-4f, what + " screen->world");
      expectNear(cam.viewportToWorld(c.viewport), c.world, 1e-4f, what + " viewport->world");
      // Screen results are in pixels, where a tiny world error is multiplied by the pixels per
      // unit, so this tolerance is looser than the world one.
      expectNear(cam.worldToScreen(cam.screenToWorld(c.screen)), c.screen, 1e-2f,
                 what + " screen round trip");
      expectNear(cam.worldToViewport(cam.viewportToWorld(c.viewport)), c.viewport, 1e-5f,
                 what + " viewport round trip");
      // Output pixels are the same point seen from the top-left corner.
      expectNear(cam.worldToOutput(c.world), cam.screenToOutput(c.screen), 1e-2f,
                 what + " world->output");
      expectNear(cam.outputToWorld(cam.screenToOutput(c.screen)), c.world, 1e-4f,
                 what + " output->world");
    }
  }
}

TEST(CameraTest, DepthPassesThroughAndPositionShiftsTheView) {
  Camera cam(540, 960);
  cam.setPosition({2, -1});
  // (270, 480) is the centre of the window, so it must land on the camera's own position; z comes
  // back untouched.
  Vec3 w = cam.screenToWorldPoint(Vec3(270, 480, 7));
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, -1, 1e-5);
  EXPECT_EQ(w.z, 7);
  Rect b = cam.worldBounds();
  // The camera sits at y = -1 and sees 5 units either way, so the lower edge is -6.
  EXPECT_NEAR(b.y, -6, 1e-5);
  EXPECT_NEAR(b.h, 10, 1e-5);
}

TEST(CameraTest, ResizeChangesWidthButKeepsHeight) {
  Camera cam(540, 960);
  Vec2 before = cam.viewportToWorld({1, 1});
  EXPECT_NEAR(before.x, 2.8125f, 1e-5);
  cam.setPixelSize(960, 540);
  Vec2 after = cam.viewportToWorld({1, 1});
  EXPECT_NEAR(after.x, 5 * 960.f / 540.f, 1e-4);
  EXPECT_NEAR(after.y, 5, 1e-5);
  // 540 pixels of height over 10 units.
  EXPECT_NEAR(cam.pixelsPerUnit(), 54, 1e-4);
  // A minimised window reports 0 x 0: the camera keeps its last real size.
  cam.setPixelSize(0, 0);
  EXPECT_EQ(cam.pixelWidth(), 960);
  EXPECT_EQ(cam.pixelHeight(), 540);
}

}  // namespace
}  // namespace qv
