// The app in the background pauses the game: focus and background notifications, from SDL's
// window events through the app's event pump and the event system to the engine's pause.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/app/BackgroundPause.h"
#include "engine/app/InputQueue.h"
#include "engine/app/SdlEventPump.h"
#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Window.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class BackgroundPauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qv_pause_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static InputEvent event(InputEventType type) {
    InputEvent e;
    e.type = type;
    return e;
  }
  fs::path dir_;
};

TEST_F(BackgroundPauseTest, FocusOrBackgroundPausesUntilBothAreBack) {
  Engine engine;
  Application app;
  BackgroundPause pause(engine, app);
  EXPECT_FALSE(engine.paused());
  app.notifyFocus(false);
  EXPECT_TRUE(engine.paused());
  app.notifyPause(true);
  app.notifyFocus(true);
  EXPECT_TRUE(engine.paused()) << "still in the background";
  app.notifyPause(false);
  EXPECT_FALSE(engine.paused());
  app.notifyPause(true);
  EXPECT_TRUE(engine.paused());
  app.notifyPause(false);
  EXPECT_FALSE(engine.paused());
}

TEST_F(BackgroundPauseTest, AMinimisedWindowLosesTheFocus) {
  InputQueue queue;
  SdlEventPump pump(queue);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SdlEventPump::Result r;
  pump.translate(e, r);
  EXPECT_EQ(r.focus, -1);
  auto events = queue.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, InputEventType::FocusLost);
}

// Off screen (headless runs, tests) the focus comes as the engine's input events: the event
// system hands them to the platform, which pauses the engine in the same frame.
TEST_F(BackgroundPauseTest, FocusEventsOfTheInputQueuePauseTheEngineInTheirFrame) {
  Engine engine;
  EventSystem events;
  events.attach(engine);
  Platform platform(dir_.string());
  BackgroundPause pause(engine, platform.app());
  engine.runFrames(3, 0.1);
  const double time = engine.clock().time();
  InputQueue::main().push(event(InputEventType::FocusLost));
  engine.runFrame(0.1);
  EXPECT_TRUE(engine.paused());
  EXPECT_NEAR(engine.clock().time(), time + 0.1, 1e-9) << "the frame had begun";
  engine.runFrames(10, 0.1);
  EXPECT_NEAR(engine.clock().time(), time + 0.1, 1e-9);
  InputQueue::main().push(event(InputEventType::FocusGained));
  engine.runFrame(0.1);
  EXPECT_FALSE(engine.paused());
  engine.runFrame(0.1);
  EXPECT_NEAR(engine.clock().time(), time + 0.2, 1e-9);
  events.detach();
}

// A real window (SDL's dummy video driver): SDL's own focus events reach the pause through the
// runner's event pump; frames go on meanwhile.
TEST_F(BackgroundPauseTest, TheWindowsFocusEventsPauseTheRunningApp) {
  AppOptions o;
  o.width = 90;
  o.height = 160;
  o.softwareRenderer = true;
  AppRunner runner(o);
  std::string error;
  if (!runner.init(&error)) GTEST_SKIP() << "no video driver here: " << error;
  Platform platform(dir_.string());
  platform.app().setRunInBackground(true);  // as the game asks: frames go on unfocused
  BackgroundPause pause(runner.engine(), platform.app());
  ASSERT_TRUE(runner.runFrame());
  auto push = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(runner.window()->native());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(runner.runFrame());
  EXPECT_TRUE(runner.engine().paused());
  EXPECT_FALSE(platform.app().hasFocus());
  const double time = runner.engine().clock().time();
  const int frames = runner.framesRun();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(runner.runFrame());
  EXPECT_EQ(runner.framesRun(), frames + 3) << "frames go on: the connection is served";
  EXPECT_EQ(runner.engine().clock().time(), time) << "game time stands";
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(runner.runFrame());
  EXPECT_FALSE(runner.engine().paused());
  ASSERT_TRUE(runner.runFrame());
  EXPECT_GT(runner.engine().clock().time(), time);
}

}  // namespace
}  // namespace qv
