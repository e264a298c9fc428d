/*
 * Builds the scene that interface tests share: SetUp makes the camera the main one, fixes the
 * screen size and creates a stretched canvas, and element() then hangs objects with known
 * rectangles under it. Layout passes and pointer events use the same pixel positions, so a test
 * can place, lay out and press in one coordinate system.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace qvtest {

// A 1536 x 2248 output, so canvas units are screen pixels (y up from the bottom-left).
class CanvasFixture : public ::testing::Test {
 protected:
  static constexpr int kW = 1536, kH = 2248;

  void SetUp() override {
    qv::Camera::setMain(&camera_);
    qv::Canvas::setScreenSize(kW, kH);
    canvas_ = qv::GameObject::create("Canvas")->addComponent<qv::Canvas>();
    canvas_->gameObject()->addComponent<qv::RectTransform>()->setStretch();
  }
  void TearDown() override {
    // The main camera is a global pointer to a member of this fixture, so it is cleared before the
    // member is destroyed. The screen size is global too and would otherwise carry over into the
    // next test.
    qv::Camera::setMain(nullptr);
    qv::Canvas::setScreenSize(0, 0);
  }

  // An element with its bottom-left corner at (x, y) of the parent, and an Image when asked.
  qv::GameObject* element(const char* name, qv::Rect r, qv::GameObject* parent = nullptr,
                          bool image = true) {
    auto* go =
        qv::GameObject::create(name, &(parent ? parent : canvas_->gameObject())->transform());
    go->addComponent<qv::RectTransform>()->setFixed({0, 0}, {r.w, r.h}, {r.x, r.y});
    if (image) go->addComponent<qv::Image>();
    return go;
  }
  // Canvas rectangles of the last layout pass.
  std::vector<qv::Canvas::Node> layout() {
    std::vector<qv::Canvas::Node> nodes;
    canvas_->layout(kW, kH, nodes);
    return nodes;
  }
  void down(qv::Vec2 p) {
    events_.process(qv::InputEvent::pointer(qv::InputEventType::PointerDown, p));
  }
  void move(qv::Vec2 p) {
    events_.process(qv::InputEvent::pointer(qv::InputEventType::PointerMove, p));
  }
  void up(qv::Vec2 p) {
    events_.process(qv::InputEvent::pointer(qv::InputEventType::PointerUp, p));
  }
  void frames(int n) { engine_.runFrames(n, 1.0 / 60); }

  // Members are destroyed in reverse order, so the engine outlives the camera and the event
  // system.
  qv::Engine engine_;
  qv::Camera camera_{kW, kH};
  qv::EventSystem events_;
  qv::Canvas* canvas_ = nullptr;
};

// Compares within 1e-3 because scaled rectangles come from float arithmetic; `what` names the
// failing case in table-driven tests.
inline void expectRect(const qv::Rect& got, const qv::Rect& want, const std::string& what = {}) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

}  // namespace qvtest
