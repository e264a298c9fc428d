/*
 * Tests the alert popup and the home screen's mask with real pointer presses instead of direct
 * calls. ScreenTest supplies a camera, a screen size and an event system, and its layout step has
 * to run before a press can be aimed at an element. PopUpTest adds the controller built in code, a
 * separate test builds the same alert from a JSON template, and MaskTest sets up the mask sprite
 * in world space. Much of the checking is about callbacks: when they run, how often, and what they
 * may do while running.
 */
#include <gtest/gtest.h>

#include "engine/app/InputEvent.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/ServiceComponents.h"

namespace {

using qv::InputEvent;
using qv::InputEventType;
using qv::Vec2;

// A 1536 x 2248 output, so canvas units are screen pixels.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::Camera::setMain(&camera);
    qv::Canvas::setScreenSize(1536, 2248);
  }
  // Both settings are static, and the camera is a member that dies with the fixture, so the
  // pointer to it is cleared first.
  void TearDown() override {
    qv::Camera::setMain(nullptr);
    qv::Canvas::setScreenSize(0, 0);
  }
  // Sends the press and the release at one point. The alert and the mask log their reaction on the
  // press, while a button gets the full pair.
  void tap(Vec2 screen) {
    events.process(InputEvent::pointer(InputEventType::PointerDown, screen));
    events.process(InputEvent::pointer(InputEventType::PointerUp, screen));
  }
  // Lays the canvases out as a drawn frame would, so presses find their elements.
  void layout() {
    for (qv::Canvas* canvas : qv::Canvas::all()) {
      std::vector<qv::Canvas::Node> nodes;
      canvas->layout(1536, 2248, nodes);
    }
  }
  // Lays out first because the rectangle is a result of layout. The centre is the corner plus half
  // the size: x 100 and width 400 give 300.
  Vec2 centreOf(qv::GameObject* object) {
    layout();
    const qv::Rect r = object->getComponent<qv::RectTransform>()->canvasRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  qv::Engine engine;
  qv::Camera camera{1536, 2248};
  qv::EventSystem events;
};

class PopUpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    controller = PopUpController::Create();
  }
  // CanAction() is the question other code asks before it reacts to input; it is false as long as
  // an alert is up.
  bool showing() const { return !controller->CanAction(); }
  // A point near a screen corner, away from the alert's button.
  Vec2 outsidePanel() const { return {60, 60}; }
  // Worked out anew for each press, so it follows the current layout.
  Vec2 button() { return centreOf(controller->PopUpAlert->btnClose->gameObject()); }

  PopUpController* controller = nullptr;
};

TEST_F(PopUpTest, AlertThatCannotCloseStaysUntilItsCallbackHidesIt) {
  int retries = 0;
  PopUpController::DataPopUp data;
  data.Title = "Network";
  data.Info = "Connect fail";
  data.ButtonText = "Retry";
  data.CanClose = false;
  // The first retry fails again; the second succeeds and hides the alert.
  data.Callback = [&] {
    // The first press raises the count to 1 and leaves the alert up; the second raises it to 2 and
    // hides it. The alert does not close by itself after its callback, so hiding is the callback's
    // job.
    if (++retries == 2) PopUpController::Instance()->HidePopUp();
  };
  qv::LogCapture log;
  controller->ShowAlert(data);
  EXPECT_TRUE(log.contains("ShowAlert"));
  EXPECT_TRUE(showing());

  // With CanClose false a press outside must be ignored, and the missing log line shows that no
  // hide was even tried.
  tap(outsidePanel());
  EXPECT_TRUE(showing());
  EXPECT_FALSE(log.contains("OnPointerDown HidePopUp"));

  tap(button());
  EXPECT_EQ(retries, 1);
  EXPECT_TRUE(showing());
  tap(button());
  EXPECT_EQ(retries, 2);
  EXPECT_FALSE(showing());
  // The whole canvas is switched off, not just the panel, so nothing of it is left to catch
  // presses.
  EXPECT_FALSE(controller->canvasPopup->activeSelf());
}

// The button has no callback here, and pressing it neither closes the alert nor fails. Closing
// comes from the press outside, which works because the record leaves CanClose at its default.
TEST_F(PopUpTest, ClosableAlertClosesOnAPressOutsideItsButtonOnly) {
  PopUpController::DataPopUp data;
  data.Info = "Not enough gold!";
  data.ButtonText = "OK";  // no callback: the button does nothing
  controller->ShowAlert(data);
  tap(button());
  EXPECT_TRUE(showing());

  qv::LogCapture log;
  tap(outsidePanel());
  EXPECT_FALSE(showing());
  EXPECT_TRUE(log.contains("OnPointerDown HidePopUp"));
}

// Both records are shown without a hide between them. The second must replace everything from the
// first; a callback that was added and not replaced would raise `first` as well.
TEST_F(PopUpTest, NewRecordReplacesTextsColourAndCallback) {
  int first = 0, second = 0;
  PopUpController::DataPopUp a;
  a.Title = "A";
  a.Info = "first";
  a.ButtonText = "One";
  a.Callback = [&] { ++first; };
  PopUpController::DataPopUp b;
  b.Title = "B";
  b.Info = "second";
  b.ColorText = qv::Color{1, 0, 0, 1};
  b.ButtonText = "Two";
  b.Callback = [&] { ++second; };
  b.CanClose = false;

  controller->ShowAlert(a);
  controller->ShowAlert(b);
  PopUpAlert* alert = controller->PopUpAlert;
  EXPECT_EQ(alert->textTitle->text(), "B");
  EXPECT_EQ(alert->textInfo->text(), "second");
  EXPECT_EQ(alert->textButton->text(), "Two");
  // The second record's colour is pure red, so a green part of 0 shows that its colour reached the
  // text.
  EXPECT_FLOAT_EQ(alert->textInfo->color.g, 0.0f);
  EXPECT_FALSE(alert->canClose);
  tap(button());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(PopUpTest, CallbackMayRaiseTheNextAlert) {
  int second = 0;
  PopUpController::DataPopUp next;
  next.Info = "second";
  next.Callback = [&] { ++second; };
  PopUpController::DataPopUp data;
  data.Info = "first";
  // The new alert is raised while the old callback is still running. Its text and callback must
  // survive the rest of that press: clearing the callback after the call would lose the new one,
  // and running it at once would raise `second` too early.
  data.Callback = [&] { PopUpController::Instance()->ShowAlert(next); };
  controller->ShowAlert(data);
  tap(button());
  EXPECT_EQ(controller->PopUpAlert->textInfo->text(), "second");
  EXPECT_EQ(second, 0);
  tap(button());
  EXPECT_EQ(second, 1);
}

TEST_F(PopUpTest, AlertIsAboveTheLoadingScreen) {
  // A failed reconnect raises its retry alert while the loading screen is up.
  SceneController::Create()->ShowLoading();
  int retries = 0;
  PopUpController::DataPopUp data;
  data.Callback = [&] { ++retries; };
  data.CanClose = false;
  controller->ShowAlert(data);
  // The press goes to whatever lies on top at the button's centre. If the loading screen covered
  // the alert, the callback would not run and the player could not retry.
  tap(button());
  EXPECT_EQ(retries, 1);
}

TEST_F(PopUpTest, AlertIsReachableFromEveryScene) {
  engine.scenes().registerScene("HomeScene", [](qv::Scene&) {});
  engine.scenes().registerScene("CampaignScene", [](qv::Scene&) {});
  for (const char* scene : {"HomeScene", "CampaignScene"}) {
    ASSERT_TRUE(engine.scenes().loadScene(scene).ok);
    engine.runFrame(1.0 / 60);
    PopUpController* found = PopUpController::Instance();
    // The same controller has to come back after a scene change, since a second one would have its
    // own alert and state.
    ASSERT_EQ(found, controller) << scene;
    PopUpController::DataPopUp data;
    data.Info = scene;
    found->ShowAlert(data);
    EXPECT_TRUE(showing()) << scene;
    tap(outsidePanel());
    EXPECT_FALSE(showing()) << scene;
  }
}

// The alert described as a template, the way scene content holds it.
constexpr const char* kAlertTemplate = R"({"name": "PopUpController", "root": {
  "name": "PopUpController",
  "components": [{"type": "PopUpController", "fields": {
    "canvasPopup": {"object": "CanvasPopup"},
    "PopUpAlert": {"object": "CanvasPopup/PopUpAlert", "component": "PopUpAlert"}}}],
  "children": [{"name": "CanvasPopup", "active": false,
    "components": [{"type": "Canvas", "fields": {"sortingOrder": 1100}},
                   {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                        "size": [0, 0]}}],
    "children": [{"name": "PopUpAlert", "active": false,
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"type": "Image", "fields": {"color": "#00000099"}},
        {"type": "PopUpAlert", "fields": {
          "textTitle": {"object": "CanvasPopup/PopUpAlert/Title", "component": "Text"},
          "textInfo": {"object": "CanvasPopup/PopUpAlert/Info", "component": "Text"},
          "btnClose": {"object": "CanvasPopup/PopUpAlert/Button", "component": "Button"},
          "textButton": {"object": "CanvasPopup/PopUpAlert/Button/Label", "component": "Text"}}}],
      "children": [
        {"name": "Title", "components": [{"type": "Text"}]},
        {"name": "Info", "components": [{"type": "Text"}]},
        {"name": "Button", "components": [
          {"type": "RectTransform", "fields": {"size": [400, 120], "position": [0, -300]}},
          {"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]}]}]}})";

TEST_F(ScreenTest, AlertMadeFromATemplateWorksLikeTheBuiltOne) {
  qv::AssetLibrary library;
  qv::ComponentRegistry registry;
  // Engine and service component types are registered before the template is read, because its
  // "type" entries name types from both.
  qv::registerEngineComponents(registry, library);
  ServiceComponents::Register(registry);
  qv::TemplateStore store(registry);
  auto added = store.addJson(kAlertTemplate, "PopUpController.template.json");
  ASSERT_TRUE(added.ok()) << added.error();
  // Creating the object is enough for Instance() to find it; Create() is not called in this test.
  auto made = store.instantiate("PopUpController");
  ASSERT_TRUE(made.ok()) << made.error();
  PopUpController* controller = PopUpController::Instance();
  ASSERT_NE(controller, nullptr);
  // The template links its fields by object path, such as CanvasPopup/PopUpAlert/Button. A wrong
  // path would show up here as a null field, before the presses rely on it.
  ASSERT_NE(controller->PopUpAlert, nullptr);
  ASSERT_NE(controller->PopUpAlert->btnClose, nullptr);
  // The template's canvas starts inactive, so a freshly made alert does not count as showing.
  EXPECT_TRUE(controller->CanAction());

  int retries = 0;
  PopUpController::DataPopUp data;
  data.Title = "Network";
  data.ButtonText = "Retry";
  data.CanClose = false;
  data.Callback = [&] { ++retries; };
  controller->ShowAlert(data);
  EXPECT_FALSE(controller->CanAction());
  EXPECT_EQ(controller->PopUpAlert->textTitle->text(), "Network");
  EXPECT_EQ(controller->PopUpAlert->textButton->text(), "Retry");
  tap(centreOf(controller->PopUpAlert->btnClose->gameObject()));
  EXPECT_EQ(retries, 1);
  // The template's button is 400 x 120 near the middle, so this corner misses it and lands on the
  // full-screen panel. The alert stays, because CanClose is false.
  tap({60, 60});
  EXPECT_FALSE(controller->CanAction());
}

// The home screen's mask behind the node popup, in world space.
class MaskTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    qv::GameObject* root = qv::GameObject::create("MaskHandleEvent");
    mask = root->addComponent<MaskHandleEvent>();
    qv::GameObject* sprite = qv::GameObject::create("SpriteMask", &root->transform());
    mask->SpriteMask = sprite->addComponent<qv::SpriteRenderer>();
    // The box is 0.2 units on a side before scaling. With the scale that InitMask(10) sets, it
    // becomes 7680 x 0.2 = 1536 wide and 50 x 0.2 = 10 high.
    sprite->addComponent<qv::BoxCollider2D>()->setSize({0.2f, 0.2f});
    // The mask starts hidden, so that a visible sprite in a test is the work of ShowMask().
    sprite->setActive(false);
    mask->InitMask(10.0f);
  }
  // With height 10 the mask reaches from y = 0 down to y = -10, so a point at y = -2 lies on it.
  Vec2 onMask() const { return camera.worldToScreen({0.0f, -2.0f}); }
  bool maskShown() const { return mask->SpriteMask->gameObject()->activeSelf(); }

  MaskHandleEvent* mask = nullptr;
};

// The tap runs the callback, and the callback calls back into the mask with a forced hide. That
// inner call must neither run the callback again nor leave it stored: the second tap and the
// unforced hide afterwards add nothing to the count of 1.
TEST_F(MaskTest, TapClosesItsPopupOnce) {
  int closes = 0;
  // What the node popup's close does: hide itself and force the mask down.
  auto hidePopupNode = [&] {
    ++closes;
    mask->HideMask(true);
  };
  mask->ShowMask(hidePopupNode);
  EXPECT_TRUE(maskShown());
  qv::LogCapture log;
  tap(onMask());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(maskShown());
  EXPECT_TRUE(log.contains("down ne handleevent"));
  tap(onMask());
  mask->HideMask(false);
  EXPECT_EQ(closes, 1);
}

// A forced hide drops the callback without running it, so a later unforced hide finds nothing to
// call.
TEST_F(MaskTest, ForcedHideForgetsTheCallback) {
  int closes = 0;
  mask->ShowMask([&] { ++closes; });
  mask->HideMask(true);
  EXPECT_FALSE(maskShown());
  mask->HideMask(false);
  EXPECT_EQ(closes, 0);
}

// An unforced hide runs the stored callback and forgets it. This holds even when the callback does
// not force the mask down itself, so the second call leaves the count at 1.
TEST_F(MaskTest, CallbackThatDoesNotHideRunsOnlyOnce) {
  int closes = 0;
  mask->ShowMask([&] { ++closes; });
  mask->HideMask(false);
  mask->HideMask(false);
  EXPECT_EQ(closes, 1);
}

TEST_F(MaskTest, InitMaskSizesAndPlacesTheSprite) {
  struct Case {
    float h, scaleY, y;
  };
  // The vertical scale is the height divided by the 0.2 box, and y is minus half the height, which
  // keeps the upper edge at 0. For 10 that gives 50 and -5; for 1400 x 0.01 = 14 it gives 70 and
  // -7. The width does not depend on the height.
  for (const Case& c : {Case{10.0f, 50.0f, -5.0f}, Case{1400.0f * 0.01f, 70.0f, -7.0f}}) {
    mask->InitMask(c.h);
    const auto& t = mask->SpriteMask->transform();
    EXPECT_FLOAT_EQ(t.localScale().x, 7680.0f) << c.h;
    EXPECT_FLOAT_EQ(t.localScale().y, c.scaleY) << c.h;
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.0f) << c.h;
    EXPECT_FLOAT_EQ(t.localPosition().y, c.y) << c.h;
  }
}

}  // namespace
