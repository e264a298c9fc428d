#include <gtest/gtest.h>

#include <string>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/ui/CanvasFixture.h"

namespace {

using Px = qv::PixelImage::Rgba;

class RectMaskTest : public qvtest::CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    std::string error;
    renderer_ = qv::SdlRenderer::createOffscreen(kW, kH, &error);
    ASSERT_TRUE(renderer_) << error;
    mask_ = element("Mask", {200, 200, 400, 400});
    mask_->getComponent<qv::Image>()->color = qv::Color(0, 0, 1, 1);
    rectMask_ = mask_->addComponent<qv::RectMask>();
    // Wider than the mask on both sides and below it.
    child_ = element("Child", {-100, -100, 800, 300}, mask_);
    child_->getComponent<qv::Image>()->color = qv::Color(0, 1, 0, 1);
  }
  qv::PixelImage frame() {
    renderer_->beginFrame(qv::Color::black());
    qv::Canvas::renderAll(*renderer_);
    qv::PixelImage image;
    std::string error;
    EXPECT_TRUE(renderer_->readPixels(image, &error)) << error;
    return image;
  }
  // y counted up from the bottom, like canvas units here.
  static Px at(const qv::PixelImage& image, int x, int y) { return image.at(x, kH - 1 - y); }

  std::unique_ptr<qv::SdlRenderer> renderer_;
  qv::GameObject* mask_ = nullptr;
  qv::GameObject* child_ = nullptr;
  qv::RectMask* rectMask_ = nullptr;
};

TEST_F(RectMaskTest, ChildPixelsShowOnlyInsideTheMask) {
  const Px green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  auto image = frame();
  EXPECT_EQ(at(image, 400, 300), green);  // inside both
  EXPECT_EQ(at(image, 150, 300), black);  // the child's left part, outside the mask
  EXPECT_EQ(at(image, 650, 300), black);  // its right part
  EXPECT_EQ(at(image, 400, 150), black);  // below the mask
  EXPECT_EQ(at(image, 400, 500), blue);   // the mask's own picture is not clipped
  // The edges: the mask's first and last columns show the child, the next ones do not.
  EXPECT_EQ(at(image, 200, 300), green);
  EXPECT_EQ(at(image, 599, 300), green);
  EXPECT_EQ(at(image, 199, 300), black);
  EXPECT_EQ(at(image, 600, 300), black);
  EXPECT_FALSE(renderer_->clip().has_value()) << "the pass's clip is given back";

  rectMask_->setEnabled(false);
  image = frame();
  EXPECT_EQ(at(image, 150, 300), green);
  EXPECT_EQ(at(image, 400, 150), green);
}

TEST_F(RectMaskTest, NestedMasksShowTheirIntersection) {
  // An inner mask reaching right of the outer one: its child shows only where both overlap.
  auto* inner = element("Inner", {300, 0, 400, 400}, mask_, false);
  inner->addComponent<qv::RectMask>();
  auto* deep = element("Deep", {-1000, -1000, 3000, 3000}, inner);
  deep->getComponent<qv::Image>()->color = qv::Color(1, 0, 0, 1);
  auto image = frame();
  const Px red{255, 0, 0, 255};
  EXPECT_EQ(at(image, 550, 300), red);
  EXPECT_NE(at(image, 450, 300), red);  // outer mask only
  EXPECT_NE(at(image, 650, 300), red);  // inner mask only
}

TEST_F(RectMaskTest, ThePointerDoesNotHitWhatTheMaskHides) {
  layout();
  EXPECT_EQ(events_.topmostAt({400, 300}), child_);
  EXPECT_EQ(events_.topmostAt({150, 300}), nullptr);
  EXPECT_EQ(events_.topmostAt({400, 500}), mask_);
  rectMask_->setEnabled(false);
  EXPECT_EQ(events_.topmostAt({150, 300}), child_);
}

}  // namespace
