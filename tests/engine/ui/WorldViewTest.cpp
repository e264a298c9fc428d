#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/WorldView.h"
#include "tests/engine/ui/CanvasFixture.h"

namespace {

using Px = qv::PixelImage::Rgba;

// A world sprite under an interface element that shows it: drawn in the element's place at its
// scale, and not by the world pass.
class WorldViewTest : public qvtest::CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    std::string error;
    renderer_ = qv::SdlRenderer::createOffscreen(kW, kH, &error);
    ASSERT_TRUE(renderer_) << error;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    auto texture = renderer_->createTexture(s, "red");
    SDL_FreeSurface(s);
    red_ = qv::Sprite::fromTexture(texture, 100);  // one world unit square

    // Twice its size, grown from its bottom-left corner: 800 x 800 at (500, 600), centre
    // (900, 1000).
    stage_ = element("Stage", {500, 600, 400, 400}, nullptr, false);
    view_ = stage_->addComponent<qv::WorldView>();
    stage_->transform().setLocalScale({2, 2, 1});
    figure_ = qv::GameObject::create("Figure", &stage_->transform());
    figure_->transform().setLocalPosition({50, 0, 0});
    figure_->transform().setLocalScale({100, 100, 1});
    figure_->addComponent<qv::SpriteRenderer>()->sprite = red_;
  }
  qv::PixelImage frame() {
    renderer_->beginFrame(qv::Color::black());
    qv::Canvas::renderAll(*renderer_);
    qv::PixelImage image;
    EXPECT_TRUE(renderer_->readPixels(image));
    return image;
  }
  static Px at(const qv::PixelImage& image, int x, int y) { return image.at(x, kH - 1 - y); }

  std::unique_ptr<qv::SdlRenderer> renderer_;
  std::shared_ptr<qv::Sprite> red_;
  qv::GameObject* stage_ = nullptr;
  qv::GameObject* figure_ = nullptr;
  qv::WorldView* view_ = nullptr;
};

TEST_F(WorldViewTest, FigureDrawnInTheElementsPlaceAtItsScale) {
  const Px red{255, 0, 0, 255}, black{0, 0, 0, 255};
  auto image = frame();
  EXPECT_EQ(view_->drawnQuads(), 1u);
  // 50 local units right of the centre, 100 wide: canvas x 900..1100, y 900..1100.
  EXPECT_EQ(at(image, 1000, 1000), red);
  EXPECT_EQ(at(image, 905, 905), red);
  EXPECT_EQ(at(image, 1095, 1095), red);
  EXPECT_EQ(at(image, 890, 1000), black);
  EXPECT_EQ(at(image, 1110, 1000), black);
  EXPECT_EQ(at(image, 1000, 890), black);
  EXPECT_EQ(at(image, 1000, 1110), black);
}

TEST_F(WorldViewTest, WorldPassLeavesTheSubtreeOut) {
  auto* outside = qv::GameObject::create("Outside");
  outside->addComponent<qv::SpriteRenderer>()->sprite = red_;
  qv::WorldRenderer world;
  world.collect(engine_);
  EXPECT_EQ(world.queue().size(), 1u);  // only the sprite outside the view
  // A disabled view gives its figures back to the world.
  view_->setEnabled(false);
  world.collect(engine_);
  EXPECT_EQ(world.queue().size(), 2u);
}

}  // namespace
