/*
 * Drives rewarded videos from request to close on a stepped clock, so that load time, countdown,
 * reward and close fall on known frames. make() builds the ad service with fixed times and hands
 * it to the controller, readyVideo() loads one video, and tap() presses elements through the event
 * system. Results are read from the captured log, the overlay texts and counters raised by the
 * close action. make() has to run first in a test, because neither the service nor the controller
 * exists before it.
 */
#include "game/services/AdvertisingController.h"

#include <gtest/gtest.h>

#include "engine/ads/AdvertisingSdk.h"
#include "engine/app/InputEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/assets/TempDir.h"

namespace {

using qv::InputEvent;
using qv::InputEventType;

constexpr double kFrame = 0.1;

class AdvertisingControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::Camera::setMain(&camera);
    qv::Canvas::setScreenSize(1536, 2248);
  }
  // The service was built with a reference to the engine, so the fixture lets go of it here, while
  // the engine member still exists. Camera and screen size are set through static calls and would
  // otherwise outlast the fixture's own camera.
  void TearDown() override {
    controller = nullptr;
    sdk.reset();
    qv::Camera::setMain(nullptr);
    qv::Canvas::setScreenSize(0, 0);
  }
  // Overrides both times whatever the caller passes, because the frame counts in the tests are
  // worked out from 0.5 s of loading and 3 s of video.
  void make(qv::AdSettings settings) {
    settings.loadSeconds = 0.5;
    settings.videoSeconds = 3.0;
    sdk = std::make_shared<qv::AdvertisingSdk>(engine, settings);
    controller = AdvertisingController::Create(sdk);
    engine.runFrames(2, kFrame);  // first run initialises; the configuration arrives next
  }
  // Six frames of 0.1 s give 0.6 s, just past the 0.5 s load time. A failed ASSERT here returns
  // from this helper only; the calling test goes on.
  void readyVideo() {
    controller->RequestVideo("end_game");
    engine.runFrames(6, kFrame);
    ASSERT_TRUE(sdk->isRewardedVideoReady("end_game"));
  }
  void tap(qv::GameObject* element) {
    // Rectangles are filled in by layout, so the canvases are laid out before the element's centre
    // is read. Without it the press could land on stale coordinates.
    for (qv::Canvas* canvas : qv::Canvas::all()) {
      std::vector<qv::Canvas::Node> nodes;
      canvas->layout(1536, 2248, nodes);
    }
    const qv::Rect r = element->getComponent<qv::RectTransform>()->canvasRect();
    const qv::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    events.process(InputEvent::pointer(InputEventType::PointerDown, at));
    events.process(InputEvent::pointer(InputEventType::PointerUp, at));
  }

  qvtest::TempDir dir;
  qv::Platform platform{dir / "device"};
  qv::Engine engine;
  qv::Camera camera{1536, 2248};
  qv::EventSystem events;
  std::shared_ptr<qv::AdvertisingSdk> sdk;
  AdvertisingController* controller = nullptr;
};

TEST_F(AdvertisingControllerTest, RewardedVideoPlaysItsCountdownAndRunsTheActionOnClose) {
  qv::LogCapture log;
  make({});
  EXPECT_TRUE(log.contains("Advertising ready"));
  readyVideo();

  int closed = 0;
  controller->ShowVideo("end_game", [&] { ++closed; });
  EXPECT_TRUE(log.contains("<color=yello>Have ads end_game ? True</color>"));
  ASSERT_NE(sdk->overlay(), nullptr);
  EXPECT_EQ(sdk->countdownText()->text(), "3");
  EXPECT_FALSE(sdk->isRewardedVideoReady("end_game"));  // used up

  // A press on the picture counts as an ad click but must not end the video, so the close action
  // has not run yet.
  tap(sdk->overlay()->findChild("Video"));
  EXPECT_TRUE(log.contains("OnAdClicked {placement=end_game"));
  EXPECT_EQ(closed, 0);

  // 1.5 s of the 3 s have passed and 1.5 s remain, shown as "2": the countdown rounds up.
  engine.runFrames(15, kFrame);
  EXPECT_EQ(sdk->countdownText()->text(), "2");
  EXPECT_FALSE(log.contains("OnRewardVideoValidated"));
  // 31 frames in total make 3.1 s. The spare frame keeps rounding in the summed 0.1 steps from
  // leaving the countdown just short of its end.
  engine.runFrames(16, kFrame);
  EXPECT_TRUE(log.contains("OnRewardVideoValidated {placement=end_game"));
  EXPECT_EQ(log.count("OnRewardVideoValidated"), 1);

  tap(sdk->closeButton()->gameObject());
  EXPECT_TRUE(log.contains("OnAdClosed {placement=end_game"));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(controller->callbackVideo);
  engine.runFrame(kFrame);
  EXPECT_EQ(sdk->overlay(), nullptr);
}

// No video is loaded, so nothing opens, yet the action stays stored. The second show goes straight
// to the service with no new action, which proves that the close runs the one kept from before.
TEST_F(AdvertisingControllerTest, ShowWithoutAVideoKeepsTheActionForTheNextClose) {
  make({});
  qv::LogCapture log;
  int closed = 0;
  controller->ShowVideo("end_game", [&] { ++closed; });
  EXPECT_TRUE(log.contains("Have ads end_game ? False"));
  EXPECT_EQ(sdk->overlay(), nullptr);

  readyVideo();
  ASSERT_TRUE(sdk->showRewardedVideo("end_game"));
  sdk->pressClose();
  EXPECT_EQ(closed, 1);
  // Closed early: no reward.
  EXPECT_FALSE(log.contains("OnRewardVideoValidated"));
}

TEST_F(AdvertisingControllerTest, UnservedPlacementIsAnAdError) {
  make({});
  qv::LogCapture log;
  controller->RequestVideo("level_up");
  engine.runFrames(8, kFrame);
  EXPECT_TRUE(log.contains("OnAdError {placement=level_up"));
  EXPECT_FALSE(sdk->isRewardedVideoReady("level_up"));
}

TEST_F(AdvertisingControllerTest, ConfigurationFailureIsLoggedItemByItem) {
  // Capture starts before make(), since the failure is logged during the frames that make() runs.
  qv::LogCapture log;
  qv::AdSettings none;
  none.placements.clear();
  make(none);
  EXPECT_TRUE(log.contains("item placements --- empty"));
  EXPECT_TRUE(log.contains("END ------------"));
  EXPECT_FALSE(sdk->isInitialized());
}

TEST_F(AdvertisingControllerTest, PauseHoldsTheCountdown) {
  make({});
  readyVideo();
  controller->ShowVideo("end_game", [] {});
  platform.app().notifyPause(true);
  // Four seconds would outlast the 3 s video, so an unchanged "3" shows that paused frames do not
  // count.
  engine.runFrames(40, kFrame);
  EXPECT_EQ(sdk->countdownText()->text(), "3");
  platform.app().notifyPause(false);
  engine.runFrames(31, kFrame);
  EXPECT_EQ(sdk->countdownText()->text(), "Reward earned");
}

TEST_F(AdvertisingControllerTest, DisabledControllerStopsListening) {
  make({});
  readyVideo();
  int closed = 0;
  controller->ShowVideo("end_game", [&] { ++closed; });
  // The video is already open with its action stored; switching the object off must cut the
  // controller from the service's close event, so neither the log line nor the action follows.
  controller->gameObject()->setActive(false);
  qv::LogCapture log;
  sdk->pressClose();
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(log.contains("OnAdClosed"));
}

}  // namespace
