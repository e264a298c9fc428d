/*
 * Checks text placed in the world by reading back its pixels: a label is created, one frame is
 * rendered offscreen, and the yellow area is measured. SetUp makes the renderer that both
 * redSquare and draw rely on; the objects made by text and redSquare are what draw then renders.
 * The count and bounding box from draw are compared with positions worked out at 96 pixels a unit.
 * Yellow can stand for the text because the background is black and the sprite red.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/TextMesh.h"

namespace {

// A 540 x 960 world frame: 96 pixels a unit, the origin at the centre.
class TextMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::Camera::setMain(&camera_);
    std::string error;
    renderer_ = qv::SdlRenderer::createOffscreen(540, 960, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  // The main camera is a global pointer to a member of this fixture, so it is cleared before that
  // member is destroyed.
  void TearDown() override { qv::Camera::setMain(nullptr); }

  qv::TextMesh* text(const char* layer, int order) {
    auto* t = qv::GameObject::create("Label")->addComponent<qv::TextMesh>();
    t->fontSize = 1;
    t->setText("<color=#FFFF00>HIT</color>");
    t->setSortingLayerName(layer);
    t->setSortingOrder(order);
    return t;
  }
  // A red square 4 units wide over the middle of the screen.
  qv::SpriteRenderer* redSquare(const char* layer, int order) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    auto texture = renderer_->createTexture(s, "red");
    SDL_FreeSurface(s);
    auto* sprite = qv::GameObject::create("Red")->addComponent<qv::SpriteRenderer>();
    // 64 pixels at 16 a unit make 4 units, or 384 screen pixels.
    sprite->sprite = qv::Sprite::fromTexture(texture, 16);
    sprite->setSortingLayerName(layer);
    sprite->setSortingOrder(order);
    return sprite;
  }
  struct Found {
    int yellow = 0;
    // The box starts inside out so that the first match sets all four sides. With no match it
    // stays that way, so tests check the count before using it.
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
  };
  Found draw() {
    renderer_->beginFrame(qv::Color::black());
    world_.render(engine_, *renderer_, camera_);
    qv::PixelImage image;
    std::string error;
    EXPECT_TRUE(renderer_->readPixels(image, &error)) << error;
    Found f;
    for (int y = 0; y < 960; ++y) {
      for (int x = 0; x < 540; ++x) {
        auto p = image.at(x, y);
        // Pure red (255, 0, 0) fails on green, and dim blended glyph edges fail too.
        if (p.r > 200 && p.g > 200 && p.b < 80) {
          ++f.yellow;
          f.minX = std::min(f.minX, x);
          f.maxX = std::max(f.maxX, x);
          f.minY = std::min(f.minY, y);
          f.maxY = std::max(f.maxY, y);
        }
      }
    }
    return f;
  }

  qv::Engine engine_;
  qv::Camera camera_{540, 960};
  std::unique_ptr<qv::SdlRenderer> renderer_;
  qv::WorldRenderer world_;
};

TEST_F(TextMeshTest, DrawsColourTaggedTextCentredOnItsObject) {
  text("Default", 0);
  Found f = draw();
  ASSERT_GT(f.yellow, 200);
  // "HIT" at one unit (96 pixels) high, centred on the screen's middle (270, 480).
  EXPECT_NEAR((f.minX + f.maxX) / 2.0, 270, 8);
  EXPECT_NEAR((f.minY + f.maxY) / 2.0, 480, 12);
  EXPECT_GT(f.maxY - f.minY, 50);
  EXPECT_LT(f.maxY - f.minY, 110);
}

TEST_F(TextMeshTest, SortsWithSpritesByLayerAndOrder) {
  // The square stays at "Default", 0. "Popup" at the same order shows the layer deciding; 5 and -5
  // show the order deciding within one layer.
  struct Case {
    const char* textLayer;
    int textOrder;
    bool visible;
  } cases[] = {{"Popup", 0, true}, {"Default", 5, true}, {"Default", -5, false}};
  for (const auto& c : cases) {
    auto* square = redSquare("Default", 0);
    auto* label = text(c.textLayer, c.textOrder);
    Found f = draw();
    square->gameObject()->setActive(false);  // out of the next case
    label->gameObject()->setActive(false);
    if (c.visible) {
      EXPECT_GT(f.yellow, 200) << c.textLayer << " " << c.textOrder;
    } else {
      EXPECT_EQ(f.yellow, 0) << c.textLayer << " " << c.textOrder;
    }
  }
}

TEST_F(TextMeshTest, FollowsTheObjectsPlaceAndScale) {
  auto* t = text("Default", 0);
  t->transform().setLocalPosition({-1.5f, 2, 0});
  t->transform().setLocalScale({0.5f, 0.5f, 1});
  Found f = draw();
  ASSERT_GT(f.yellow, 50);
  EXPECT_NEAR((f.minX + f.maxX) / 2.0, 270 - 1.5 * 96, 8);
  // World y grows upwards but image rows grow downwards, so 2 units up is row 480 - 192 = 288.
  EXPECT_NEAR((f.minY + f.maxY) / 2.0, 480 - 2 * 96, 10);
  EXPECT_LT(f.maxY - f.minY, 55);
}

}  // namespace
