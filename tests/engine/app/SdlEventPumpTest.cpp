/*
 * Hand-built SDL events go into a pump, and the tests check what comes out on two paths: input
 * events in the queue, and flags in the Result that the caller reads. The pump keeps state between
 * calls, such as the last mouse position and the finger ids in use, so the order of events within
 * a test matters.
 */
#include <gtest/gtest.h>

#include "engine/app/SdlEventPump.h"

namespace qv {
namespace {

class SdlEventPumpTest : public ::testing::Test {
 protected:
  // A 270 x 480 point window drawn at 540 x 960 pixels (a 2x high-DPI display).
  void SetUp() override { pump_.setGeometry(270, 480, 540, 960); }

  // Emptying the queue after the one event means a test sees just what that event produced. The
  // Result is dropped here, so tests of resized or quit call translate themselves.
  std::vector<InputEvent> feed(const SDL_Event& e) {
    SdlEventPump::Result r;
    pump_.translate(e, r);
    return queue_.take();
  }

  // The which argument is SDL's mouse id; SDL_TOUCH_MOUSEID marks a mouse event that SDL made up
  // from a touch. The timestamp is in milliseconds.
  static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.common.timestamp = 1500;
    return e;
  }

  // SDL gives finger positions as fractions of the window from the top left, not in points.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }

  InputQueue queue_;
  // Built from a reference to queue_, so it must stay declared after it.
  SdlEventPump pump_{queue_};
};

TEST_F(SdlEventPumpTest, MouseBecomesPixelsWithYUp) {
  auto ev = feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 40));
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, InputEventType::PointerDown);
  EXPECT_EQ(ev[0].pointerId, InputEvent::kMousePointer);
  // Points are doubled to pixels, then y is flipped: (10, 40) becomes (20, 80) from the top, which
  // is 880 from the bottom.
  EXPECT_EQ(ev[0].position, Vec2(20, 960 - 80));
  EXPECT_DOUBLE_EQ(ev[0].time, 1.5);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 15;
  move.motion.y = 40;
  move.motion.state = SDL_BUTTON_LMASK;
  ev = feed(move);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, InputEventType::PointerMove);
  EXPECT_TRUE(ev[0].pressed);
  // The delta is in pixels too, measured from the press: x goes from 20 to 30.
  EXPECT_EQ(ev[0].delta, Vec2(10, 0));
  ev = feed(mouseButton(SDL_MOUSEBUTTONUP, 15, 40));
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, InputEventType::PointerUp);
  EXPECT_FALSE(ev[0].pressed);
}

TEST_F(SdlEventPumpTest, TouchesGetSmallIdsAndTheirMouseEchoesAreDropped) {
  EXPECT_TRUE(feed(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID)).empty());
  auto a = feed(finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f));
  auto b = feed(finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].pointerKind, PointerKind::Touch);
  EXPECT_EQ(a[0].pointerId, 0);
  EXPECT_EQ(b[0].pointerId, 1);
  // 0.5 of 540 is 270; 0.25 of 960 is 240 from the top, so 720 from the bottom.
  EXPECT_EQ(a[0].position, Vec2(270, 720));
  auto up = feed(finger(SDL_FINGERUP, 7001, 0.5f, 0.25f));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].pointerId, 0);
  // The freed id is reused by the next finger; an unknown finger's motion is ignored.
  auto c = feed(finger(SDL_FINGERDOWN, 99, 0.2f, 0.2f));
  EXPECT_EQ(c[0].pointerId, 0);
  EXPECT_TRUE(feed(finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f)).empty());
}

TEST_F(SdlEventPumpTest, WindowKeyAndTextEvents) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SdlEventPump::Result r;
  pump_.translate(e, r);
  EXPECT_TRUE(r.resized);
  EXPECT_TRUE(queue_.empty()) << "the runner sends Resize with the new pixel size";

  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  auto ev = feed(e);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, InputEventType::FocusLost);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  key.key.keysym.mod = KMOD_LCTRL;
  key.key.repeat = 1;
  ev = feed(key);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].key, SDLK_BACKSPACE);
  EXPECT_EQ(ev[0].mods, KMOD_LCTRL);
  EXPECT_TRUE(ev[0].repeat);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "h\xc3\xa9", sizeof(text.text.text));
  ev = feed(text);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].text, "h\xc3\xa9");

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The same Result was used for the resize above, so it is cleared before the quit flag is read.
  r = {};
  pump_.translate(quit, r);
  EXPECT_TRUE(r.quit);
  // Quit is reported twice, as a flag in the Result and as one event in the queue.
  ASSERT_EQ(queue_.take().size(), 1u);
}

}  // namespace
}  // namespace qv
