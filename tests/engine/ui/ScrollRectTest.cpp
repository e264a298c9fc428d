#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/CanvasFixture.h"

namespace {

using qv::ScrollRect;
using qv::Vec2;

// A 600 x 200 view at (100, 1000) over an 1800-wide row of 18 buttons, 100 wide each, edge to
// edge, so that every point of the view is over a button.
class ScrollRectTest : public qvtest::CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    view_ = element("View", {100, 1000, 600, 200});
    scroll_ = view_->addComponent<ScrollRect>();
    scroll_->vertical = false;
    auto* content = element("Content", {0, 0, 1800, 200}, view_, false);
    content_ = content->getComponent<qv::RectTransform>();
    for (int i = 0; i < 18; ++i) {
      auto* item = element("Item", {100.f * i, 0, 100, 200}, content);
      item->addComponent<qv::Button>()->onClick().addListener([this] { ++clicks_; });
    }
    layout();
  }

  float x() const { return content_->anchoredPosition.x; }
  // A drag from `from` by `by`, one move a frame, released where it ends.
  void drag(Vec2 from, Vec2 by, int steps) {
    down(from);
    for (int i = 1; i <= steps; ++i) {
      move(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      frames(1);
    }
    up(from + by);
  }
  void tap(Vec2 at) {
    down(at);
    up(at);
  }

  qv::GameObject* view_ = nullptr;
  ScrollRect* scroll_ = nullptr;
  qv::RectTransform* content_ = nullptr;
  int clicks_ = 0;
};

TEST_F(ScrollRectTest, AReleasedFlingGoesOnSlowerEachFrameAndStops) {
  scroll_->movementType = ScrollRect::MovementType::Clamped;
  drag({500, 1100}, {-200, 0}, 10);
  EXPECT_FLOAT_EQ(x(), -200);
  std::vector<float> steps;
  float last = x();
  for (int i = 0; i < 600 && scroll_->velocity().x != 0; ++i) {
    frames(1);
    steps.push_back(last - x());
    last = x();
  }
  EXPECT_EQ(scroll_->velocity().x, 0) << "still moving after ten seconds";
  ASSERT_GT(steps.size(), 10u);
  EXPECT_GT(steps.front(), 5) << "the fling carried on after the release";
  for (size_t i = 1; i + 1 < steps.size(); ++i) {
    EXPECT_LT(steps[i], steps[i - 1]) << "frame " << i;
  }
  EXPECT_LT(x(), -250);
  EXPECT_GT(x(), -1200);
  float rest = x();
  frames(30);
  EXPECT_EQ(x(), rest);
}

TEST_F(ScrollRectTest, WithoutInertiaTheContentStopsWithTheFinger) {
  scroll_->inertia = false;
  drag({500, 1100}, {-200, 0}, 10);
  frames(30);
  EXPECT_FLOAT_EQ(x(), -200);
}

TEST_F(ScrollRectTest, ClampedContentStopsAtItsEnds) {
  scroll_->movementType = ScrollRect::MovementType::Clamped;
  std::vector<float> reported;
  scroll_->onValueChanged().addListener([&](Vec2 n) { reported.push_back(n.x); });
  drag({650, 1100}, {-2000, 30}, 20);
  EXPECT_FLOAT_EQ(x(), -1200);  // the right end of the row at the right edge of the view
  frames(60);
  EXPECT_FLOAT_EQ(x(), -1200);
  EXPECT_FLOAT_EQ(content_->anchoredPosition.y, 0) << "vertical scrolling is off";
  EXPECT_FLOAT_EQ(scroll_->horizontalNormalizedPosition(), 1);
  ASSERT_FALSE(reported.empty());
  EXPECT_FLOAT_EQ(reported.back(), 1);
  drag({150, 1100}, {1500, 0}, 10);
  frames(60);
  EXPECT_NEAR(x(), 0, 1e-3);
  EXPECT_NEAR(scroll_->horizontalNormalizedPosition(), 0, 1e-6);
}

TEST_F(ScrollRectTest, ElasticContentFollowsLessPastTheEdgeAndSpringsBack) {
  scroll_->movementType = ScrollRect::MovementType::Elastic;
  down({200, 1100});
  for (int i = 1; i <= 10; ++i) {
    move({200.f + 30.f * i, 1100});
    frames(1);
  }
  EXPECT_GT(x(), 20) << "pulled past the start";
  EXPECT_LT(x(), 200) << "but less than the finger moved";
  up({500, 1100});
  frames(90);
  EXPECT_NEAR(x(), 0, 0.5);
  EXPECT_EQ(scroll_->velocity().x, 0);
}

TEST_F(ScrollRectTest, ATapAfterAScrollIsNotAClick) {
  // The release that ends a drag over a button does not click it.
  drag({500, 1100}, {-150, 0}, 10);
  EXPECT_EQ(clicks_, 0);
  // The content is still gliding: the tap stops it and is not a click either.
  frames(2);
  ASSERT_GT(std::abs(scroll_->velocity().x), scroll_->stopClickSpeed);
  tap({400, 1100});
  EXPECT_EQ(clicks_, 0);
  float stopped = x();
  frames(20);
  EXPECT_EQ(x(), stopped);
  // At rest, a tap is a click again.
  tap({400, 1100});
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ScrollRectTest, ScrollsToANormalizedPosition) {
  scroll_->setNormalizedPosition({0.5f, 0});
  EXPECT_FLOAT_EQ(x(), -600);
  scroll_->scrollTo({1, 0}, 0.5f);
  frames(15);
  EXPECT_LT(x(), -600);
  EXPECT_GT(x(), -1200);
  frames(20);
  EXPECT_FLOAT_EQ(x(), -1200);
  EXPECT_FALSE(scroll_->isScrollingTo());
  // A press cancels a scroll on its way.
  scroll_->scrollTo({0, 0}, 1);
  frames(10);
  down({400, 1100});
  float held = x();
  frames(30);
  up({400, 1100});
  EXPECT_EQ(x(), held);
  EXPECT_EQ(clicks_, 0);
}

}  // namespace
