/*
 * Checks how row and column groups place their children by comparing canvas rectangles after a
 * layout pass. Elements are created under a group with rectangles of their own, layout() lets the
 * group overwrite them, and the results are read back from each RectTransform.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/HorizontalLayout.h"
#include "engine/ui/VerticalLayout.h"
#include "tests/engine/ui/CanvasFixture.h"

namespace {

using A = qv::LayoutGroup::Alignment;
using qv::Rect;

class LayoutGroupTest : public qvtest::CanvasFixture {};

// A 600 x 200 group at the canvas origin holding A (100 x 50), an inactive B and C (200 x 80).
TEST_F(LayoutGroupTest, PlacesActiveChildrenByAxisAlignmentPaddingAndSpacing) {
  // Padding is left, right, top, bottom. First case: A starts at x = 20 and its bottom is 200 - 5
  // - 50 = 145; C starts at 20 + 100 + 10 = 130. Centred, the 310 units of content leave (600 -
  // 310) / 2 = 145 on each side. Shared widths are (600 - 10) / 2 = 295.
  struct Case {
    const char* name;
    bool vertical;
    A alignment;
    qv::LayoutGroup::Padding padding;
    bool controlWidth, controlHeight;
    Rect a, c;
  } cases[] = {
      {"row, upper left",
       false,
       A::UpperLeft,
       {20, 0, 5, 0},
       false,
       false,
       {20, 145, 100, 50},
       {130, 115, 200, 80}},
      {"row, centred",
       false,
       A::MiddleCenter,
       {},
       false,
       false,
       {145, 75, 100, 50},
       {255, 60, 200, 80}},
      {"row, lower right, heights filled",
       false,
       A::LowerRight,
       {},
       false,
       true,
       {290, 0, 100, 200},
       {400, 0, 200, 200}},
      {"row, widths shared",
       false,
       A::UpperLeft,
       {},
       true,
       false,
       {0, 150, 295, 50},
       {305, 120, 295, 80}},
      {"column, upper left",
       true,
       A::UpperLeft,
       {},
       false,
       false,
       {0, 150, 100, 50},
       {0, 60, 200, 80}},
      {"column, lower right, padded",
       true,
       A::LowerRight,
       {10, 10, 10, 10},
       false,
       false,
       {490, 100, 100, 50},
       {390, 10, 200, 80}},
      {"column, widths filled",
       true,
       A::MiddleCenter,
       {10, 10, 10, 10},
       true,
       false,
       {10, 120, 580, 50},
       {10, 30, 580, 80}},
  };
  for (const auto& c : cases) {
    auto* group = element("Group", {0, 0, 600, 200}, nullptr, false);
    qv::LayoutGroup* lg = nullptr;
    if (c.vertical) {
      lg = group->addComponent<qv::VerticalLayout>();
    } else {
      lg = group->addComponent<qv::HorizontalLayout>();
    }
    lg->spacing = 10;
    lg->childAlignment = c.alignment;
    lg->padding = c.padding;
    lg->childControlWidth = c.controlWidth;
    lg->childControlHeight = c.controlHeight;
    // The starting positions are arbitrary, so a child that the group fails to move shows up at
    // once. B is oversized and inactive: counting its size or an extra gap for it would shift C.
    auto* a = element("A", {333, 444, 100, 50}, group);
    element("B", {0, 0, 999, 999}, group)->setActive(false);
    auto* cc = element("C", {-50, 7, 200, 80}, group);
    layout();
    qvtest::expectRect(a->getComponent<qv::RectTransform>()->canvasRect(), c.a,
                       std::string(c.name) + ": A");
    qvtest::expectRect(cc->getComponent<qv::RectTransform>()->canvasRect(), c.c,
                       std::string(c.name) + ": C");
    // Groups from earlier cases stay on the canvas, so each is switched off once it has been
    // checked.
    group->setActive(false);  // out of the next case
  }
}

TEST_F(LayoutGroupTest, FitToChildrenGrowsTheGroupWithItsItems) {
  auto* group = element("Row", {50, 0, 10, 100}, nullptr, false);
  auto* row = group->addComponent<qv::HorizontalLayout>();
  row->spacing = 20;
  row->padding = {15, 15, 0, 0};
  // The group starts 10 units wide, far too narrow for its items, so the width must come from the
  // children. Its left edge stays at 50.
  row->fitToChildren = true;
  for (int i = 0; i < 5; ++i)
    element("Item", {0, 0, 100, 100}, group);
  layout();
  // 15 + 5 x 100 + 4 x 20 + 15
  qvtest::expectRect(group->getComponent<qv::RectTransform>()->canvasRect(), {50, 0, 610, 100});
  qvtest::expectRect(
      group->transform().child(4)->gameObject()->getComponent<qv::RectTransform>()->canvasRect(),
      {50 + 15 + 4 * 120, 0, 100, 100});
  // Hiding an item takes away its width and one gap: 15 + 4 x 100 + 3 x 20 + 15 = 490. The new
  // width is read after another layout pass, which is what updates the rectangles.
  group->transform().child(0)->gameObject()->setActive(false);
  layout();
  EXPECT_NEAR(group->getComponent<qv::RectTransform>()->canvasRect().w, 490, 1e-3);
}

}  // namespace
