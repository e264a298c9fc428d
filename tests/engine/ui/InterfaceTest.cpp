/*
 * Tests the interface from geometry up to pixels. The first tests check canvas scaling and anchor
 * arithmetic alone; the fixture then adds a camera, a canvas and an event system at one output
 * size, so injected presses, layout rectangles and drawn pixels share coordinates. Input tests
 * call the event system directly and read the result without running frames. Drawing tests render
 * offscreen and sample the picture that is read back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/EventSystem.h"
#include "engine/input/PointerHandlers.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using qv::InputEvent;
using qv::InputEventType;
using qv::Rect;
using qv::Vec2;

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.w, want.w, 1e-3);
  EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST(CanvasTest, ScalesTheReferenceScreenToTheOutput) {
  qv::Engine engine;
  auto* canvas = qv::GameObject::create("Canvas")->addComponent<qv::Canvas>();
  // The canvas keeps its default reference size, which these numbers take to be 1536 x 2248. The
  // scale is the output side divided by the matched reference side, and the canvas is the output
  // divided by that scale: 1124 / 2248 = 0.5, so a 1600-pixel width becomes 3200 units. Expand
  // takes the smaller of the two ratios: for 540 x 1200 these are about 0.35 by width and 0.53 by
  // height, so width wins.
  struct Case {
    int w, h;
    qv::Canvas::Match match;
    float scale;
    Rect rect;
  } cases[] = {
      {1536, 2248, qv::Canvas::Match::Width, 1, {0, 0, 1536, 2248}},
      {768, 1124, qv::Canvas::Match::Height, 0.5f, {0, 0, 1536, 2248}},
      // A taller phone: width matched, so the canvas grows taller than the reference.
      {540, 1200, qv::Canvas::Match::Width, 540 / 1536.f, {0, 0, 1536, 1200 * 1536 / 540.f}},
      // A wide window: height matched, the canvas grows wider.
      {1600, 1124, qv::Canvas::Match::Height, 0.5f, {0, 0, 3200, 2248}},
      // Expand: the tall phone is matched by its width, the wide window by its height, so the
      // whole reference always shows.
      {540, 1200, qv::Canvas::Match::Expand, 540 / 1536.f, {0, 0, 1536, 1200 * 1536 / 540.f}},
      {1600, 1124, qv::Canvas::Match::Expand, 0.5f, {0, 0, 3200, 2248}},
  };
  for (const auto& c : cases) {
    canvas->match = c.match;
    EXPECT_NEAR(canvas->scaleFactor(c.w, c.h), c.scale, 1e-6) << c.w << "x" << c.h;
    expectRect(canvas->canvasRect(c.w, c.h), c.rect);
  }
}

TEST(RectTransformTest, AnchorsPivotSizeAndPosition) {
  const Rect parent{0, 0, 1000, 2000};
  // The size is added to the span between the anchors, and the pivot lands on the anchor point
  // plus the position. Stretched: 1000 - 40 = 960 wide, centred on 500, so x is 500 - 480 = 20.
  // Top-left: the pivot is at y = 2000 - 20 = 1980 and the box hangs 100 below it, so its bottom
  // is at 1880.
  struct Case {
    Vec2 aMin, aMax, pivot, size, pos;
    Rect want;
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {400, 950, 200, 100}},
      {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {10, -20}, {10, 1880, 200, 100}},    // top-left corner
      {{1, 0}, {1, 0}, {1, 0}, {50, 50}, {0, 0}, {950, 0, 50, 50}},             // bottom-right
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}, {20, 20, 960, 1960}},  // stretched, inset
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 300}, {0, 100}, {0, 100, 1000, 300}},     // bottom bar
  };
  for (const auto& c : cases) {
    expectRect(qv::RectTransform::layout(parent, c.aMin, c.aMax, c.pivot, c.size, c.pos), c.want);
  }
}

// One 1536 x 2248 output, so canvas units are screen pixels; the camera shows the same screen.
class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::Camera::setMain(&camera_);
    qv::Canvas::setScreenSize(1536, 2248);
    canvas_ = qv::GameObject::create("Canvas")->addComponent<qv::Canvas>();
    canvas_->gameObject()->addComponent<qv::RectTransform>()->setStretch();
  }
  // Both settings are global, and the camera is a member of this fixture, so neither may outlive
  // the test.
  void TearDown() override {
    qv::Camera::setMain(nullptr);
    qv::Canvas::setScreenSize(0, 0);
  }

  // The rectangle is relative to the parent's bottom-left corner. The Image is what makes the
  // element visible and gives the pointer something to hit.
  qv::GameObject* element(const char* name, Rect r, qv::GameObject* parent = nullptr) {
    auto* go =
        qv::GameObject::create(name, &(parent ? parent : canvas_->gameObject())->transform());
    auto* rt = go->addComponent<qv::RectTransform>();
    rt->setFixed({0, 0}, {r.w, r.h}, {r.x, r.y});
    go->addComponent<qv::Image>();
    return go;
  }
  // The move comes before the release so that the pressed element can see the pointer leave it.
  // With equal points the gesture is a plain click.
  void tap(Vec2 at, Vec2 releaseAt) {
    events_.process(InputEvent::pointer(InputEventType::PointerDown, at));
    events_.process(InputEvent::pointer(InputEventType::PointerMove, releaseAt));
    events_.process(InputEvent::pointer(InputEventType::PointerUp, releaseAt));
  }
  void tap(Vec2 at) { tap(at, at); }

  qv::Engine engine_;
  qv::Camera camera_{1536, 2248};
  qv::EventSystem events_;
  qv::Canvas* canvas_ = nullptr;
};

TEST_F(InterfaceTest, ChildrenFollowParentScaleAroundThePivot) {
  auto* panel = element("Panel", {100, 100, 400, 400});
  auto* child = element("Child", {0, 0, 100, 100}, panel);
  panel->transform().setLocalScale({0.5f, 0.5f, 1});
  std::vector<qv::Canvas::Node> nodes;
  canvas_->layout(1536, 2248, nodes);
  // The canvas has a RectTransform of its own but adds no node, so the list holds the panel and
  // then its child, parent first.
  ASSERT_EQ(nodes.size(), 2u);
  // The panel's pivot (its bottom-left) stays; its child is pulled towards it.
  expectRect(nodes[0].rect, {100, 100, 200, 200});
  expectRect(nodes[1].rect, {100, 100, 50, 50});
  EXPECT_EQ(nodes[1].object, child);
}

// Counts the clicks that get past the interface to an object in the world.
struct WorldListener : qv::Component, qv::IPointerClickHandler {
  int clicks = 0;
  void onPointerClick(const qv::PointerEventData&) override { ++clicks; }
};

TEST_F(InterfaceTest, ButtonClicksThroughInjectedEvents) {
  auto* go = element("Button", {100, 100, 300, 100});
  auto* button = go->addComponent<qv::Button>();
  int clicks = 0;
  button->onClick().addListener([&] { ++clicks; });
  // The world under the button must not hear presses the interface takes.
  auto* world = qv::GameObject::create("Tile");
  // The collider has to lie under the screen point (250, 150), or the zero count below would prove
  // nothing. The later taps that do reach it confirm that it does.
  world->addComponent<qv::BoxCollider2D>()->setSize({20, 20});
  auto* worldListener = world->addComponent<WorldListener>();

  // Down and up are sent separately here because the pressed look exists just between them. The
  // scale must be 0.9 and then 1 again at once, as no frame is run.
  events_.process(InputEvent::pointer(InputEventType::PointerDown, {250, 150}));
  EXPECT_TRUE(button->isPressedLook());
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 0.9f);
  events_.process(InputEvent::pointer(InputEventType::PointerUp, {250, 150}));
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.f);
  EXPECT_EQ(worldListener->clicks, 0);
  // The pointer still counts as over the interface after the release, since it has not moved away
  // from the button.
  EXPECT_TRUE(events_.isPointerOverInterface());

  tap({250, 150}, {900, 900});  // released elsewhere: no click, look restored
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1.f);

  // A disabled button must ignore the click yet still keep it from the world. The tile's count,
  // read further down, covers this tap as well.
  button->setInteractable(false);
  tap({250, 150});
  EXPECT_EQ(clicks, 1);
  button->setInteractable(true);

  // The group sits on the button's own object, so it has to affect that object and not just its
  // children.
  auto* group = go->addComponent<qv::CanvasGroup>();
  group->interactable = false;
  tap({250, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressedLook());

  // A group that lets the pointer through: the world underneath is hit instead.
  group->blocksRaycasts = false;
  tap({250, 150});
  EXPECT_EQ(clicks, 1);
  // Exactly one: the taps on the disabled button and on the non-interactable group did not fall
  // through to the tile. Being non-interactable and letting the pointer pass are separate
  // settings.
  EXPECT_EQ(worldListener->clicks, 1);

  group->blocksRaycasts = true;
  group->interactable = true;
  // The group blocks the pointer again, but an inactive object takes no part in hit testing, so
  // the tile gets its second click.
  go->setActive(false);
  tap({250, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(worldListener->clicks, 2);
}

TEST_F(InterfaceTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
  auto* back = element("Back", {0, 0, 500, 500});
  auto* front = element("Front", {0, 0, 500, 500});
  EXPECT_EQ(events_.topmostAt({250, 250}), front);
  // An image that is not a raycast target is skipped, and the search goes on to what lies behind
  // it. It stays off for the rest of the test, which is why `back` is the expected hit below.
  front->getComponent<qv::Image>()->raycastTarget = false;
  EXPECT_EQ(events_.topmostAt({250, 250}), back);

  auto* overlay = qv::GameObject::create("Overlay")->addComponent<qv::Canvas>();
  overlay->sortingOrder = 10;
  auto* popup = qv::GameObject::create("Popup", &overlay->transform());
  popup->addComponent<qv::RectTransform>()->setStretch();
  popup->addComponent<qv::Image>();
  // The popup covers the whole screen, so canvas order alone decides: 11 beats the overlay's 10,
  // and 0 loses to it. The order is changed after both canvases exist, so it must be read at the
  // time of the query and not fixed at creation.
  canvas_->sortingOrder = 11;
  EXPECT_EQ(events_.topmostAt({250, 250}), back);
  canvas_->sortingOrder = 0;
  EXPECT_EQ(events_.topmostAt({250, 250}), popup);
}

TEST_F(InterfaceTest, InputFieldEndsItsEditOnce) {
  auto* go = element("Field", {100, 1000, 600, 120});
  auto* field = go->addComponent<qv::InputField>();
  auto* textGo = qv::GameObject::create("Text", &go->transform());
  textGo->addComponent<qv::RectTransform>()->setStretch();
  field->textComponent = textGo->addComponent<qv::Text>();
  field->setContentType(qv::InputField::ContentType::IntegerNumber);
  // Gives the presses outside the field an element to land on; (150, 150) is inside it.
  element("Elsewhere", {100, 100, 100, 100});
  std::vector<std::string> ended, values;
  field->onEndEdit().addListener([&](const std::string& t) { ended.push_back(t); });
  field->onValueChanged().addListener([&](const std::string& t) { values.push_back(t); });

  tap({300, 1050});
  ASSERT_TRUE(field->isFocused());
  // Each string arrives as its own text event, as from a keyboard. The "a" is refused by the
  // integer filter and must not raise a value change either, hence three recorded values for four
  // events.
  for (const char* typed : {"1", "2", "a", "3"}) {
    InputEvent e;
    e.type = InputEventType::TextInput;
    e.text = typed;
    events_.process(e);
  }
  EXPECT_EQ(field->text(), "123");
  EXPECT_EQ(field->textComponent->text(), "123");
  EXPECT_EQ(values, (std::vector<std::string>{"1", "12", "123"}));
  InputEvent enter;
  enter.type = InputEventType::KeyDown;
  // Return ends the edit and drops the focus. The press elsewhere and the explicit deactivation
  // that follow find no edit in progress, so the list of ended edits must still hold one entry.
  enter.key = SDLK_RETURN;
  events_.process(enter);
  EXPECT_FALSE(field->isFocused());
  tap({150, 150});  // a press elsewhere after the edit ended: nothing more
  field->deactivateInputField();
  EXPECT_EQ(ended, (std::vector<std::string>{"123"}));

  // Second edit: ended by a press elsewhere; then by disabling while focused.
  tap({300, 1050});
  tap({150, 150});
  // This edit starts without a tap. Deactivating the object while the field has focus must end it
  // too, or the focus would stay on a hidden field.
  field->activateInputField();
  go->setActive(false);
  // One entry per edit: Return, the press elsewhere, and the deactivation. The text did not change
  // in the last two, so the event reports the end of an edit and not a change.
  EXPECT_EQ(ended, (std::vector<std::string>{"123", "123", "123"}));
  // Typing with no focus goes nowhere.
  InputEvent late;
  late.type = InputEventType::TextInput;
  late.text = "9";
  events_.process(late);
  EXPECT_EQ(field->text(), "123");
}

TEST_F(InterfaceTest, ClipboardCopyAndPasteFilterByContentType) {
  auto* go = element("Field", {100, 1000, 600, 120});
  auto* field = go->addComponent<qv::InputField>();
  field->setContentType(qv::InputField::ContentType::DecimalNumber);
  field->activateInputField();
  // Sends a key press with its modifiers straight to the event system; SDL's modifier constants
  // are narrowed to the 16 bits the event stores.
  auto key = [&](int k, unsigned mods = 0) {
    InputEvent e;
    e.type = InputEventType::KeyDown;
    e.key = k;
    e.mods = static_cast<uint16_t>(mods);
    events_.process(e);
  };
  qv::InputField::setClipboard("x-1.5.0y");
  // The paste is filtered character by character: "x" and "y" are dropped, the leading "-" is
  // kept, and the second "." is refused while the "0" after it still goes in, which leaves
  // "-1.50".
  key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(field->text(), "-1.50");
  // The caret is at the end after the paste, so two shifted steps to the left select "50". Cutting
  // it leaves "-1." and puts "50" on the clipboard, replacing the earlier text.
  key(SDLK_LEFT, KMOD_LSHIFT);
  key(SDLK_LEFT, KMOD_LSHIFT);
  key(SDLK_x, KMOD_LCTRL);
  EXPECT_EQ(field->text(), "-1.");
  EXPECT_EQ(qv::InputField::clipboard(), "50");
  // Backspace removes the point, leaving "-1", and Home puts the caret before the sign. The
  // clipboard still holds "50", all digits, so it is the position that makes the paste fail.
  key(SDLK_BACKSPACE);
  key(SDLK_HOME);
  key(SDLK_v, KMOD_LCTRL);  // digits may not go in front of the sign
  EXPECT_EQ(field->text(), "-1");
}

TEST_F(InterfaceTest, DrawsImagesAndColouredTextIntoPixels) {
  std::string error;
  // The target has the same size as the fixture's screen, so one canvas unit is one pixel and the
  // sample points can be read off the element rectangles.
  auto renderer = qv::SdlRenderer::createOffscreen(1536, 2248, &error);
  ASSERT_TRUE(renderer) << error;
  auto* red = element("Red", {100, 100, 400, 300});
  red->getComponent<qv::Image>()->color = qv::Color(1, 0, 0, 1);
  auto* label = qv::GameObject::create("Label", &canvas_->transform());
  label->addComponent<qv::RectTransform>()->setFixed({0, 0}, {1200, 200}, {100, 1500});
  auto* text = label->addComponent<qv::Text>();
  text->fontSize = 120;
  text->setText("<color=#FFFF00>Your Turn</color>");
  auto* faded = element("Faded", {800, 100, 400, 300});
  faded->getComponent<qv::Image>()->color = qv::Color(0, 0, 1, 1);
  // Half alpha over the black background turns blue 255 into about 128; the tolerance of 3 leaves
  // room for rounding in the blend.
  faded->addComponent<qv::CanvasGroup>()->alpha = 0.5f;

  renderer->beginFrame(qv::Color::black());
  qv::Canvas::renderAll(*renderer);
  qv::PixelImage frame;
  ASSERT_TRUE(renderer->readPixels(frame, &error)) << error;
  // Image rows count down from the top while canvas units count up, so y = 0 is row 2247.
  auto at = [&](int x, int yUp) { return frame.at(x, 2248 - 1 - yUp); };
  EXPECT_EQ(at(300, 250), (qv::PixelImage::Rgba{255, 0, 0, 255}));
  auto half = at(1000, 250);
  EXPECT_NEAR(half.b, 128, 3);
  EXPECT_EQ(half.r, 0);
  // Somewhere in the label's box there are yellow glyph pixels and nothing of another hue.
  int yellow = 0, other = 0;
  // Covers the label's box, 1200 x 200 at (100, 1500), taking every second pixel both ways.
  for (int y = 1500; y < 1700; y += 2) {
    for (int x = 100; x < 1300; x += 2) {
      auto p = at(x, y);
      // Smoothed glyph edges are darker yellow, with red and green falling together, so a pixel
      // such as (130, 130, 0) counts as neither. Blue above 60, or red with less than half as much
      // green, means that the colour tag was not applied properly.
      if (p.r > 200 && p.g > 200 && p.b < 60) ++yellow;
      if (p.b > 60 || (p.r > 60 && p.g < p.r / 2)) ++other;
    }
  }
  EXPECT_GT(yellow, 200);
  EXPECT_EQ(other, 0);

  // A second frame of the same text renders nothing new.
  size_t renders = qv::FontLibrary::instance().renderCount();
  // The count was taken after the first frame had made its glyphs, so any rise now would mean that
  // unchanged text is rendered anew each frame.
  renderer->beginFrame(qv::Color::black());
  qv::Canvas::renderAll(*renderer);
  EXPECT_EQ(qv::FontLibrary::instance().renderCount(), renders);
}

// A text inside scaled panels is drawn at the panels' scale, about their pivots, as their
// images are: a popup scaled to half shows its words at half size, not at full size spilling
// out of it. The glyphs are made once at the canvas's size and drawn scaled (a scale tween makes
// no new ones).
TEST_F(InterfaceTest, TextIsDrawnAtItsParentsScale) {
  std::string error;
  auto renderer = qv::SdlRenderer::createOffscreen(1536, 2248, &error);
  ASSERT_TRUE(renderer) << error;
  auto* outer = element("Outer", {100, 100, 1300, 1300});
  auto* panel = element("Panel", {0, 0, 1300, 1300}, outer);
  // The panels are made fully transparent so that the lit pixels found below belong to the text
  // alone.
  for (auto* g : {outer, panel})
    g->getComponent<qv::Image>()->color = qv::Color(0, 0, 0, 0);
  auto* label = qv::GameObject::create("Label", &panel->transform());
  label->addComponent<qv::RectTransform>()->setFixed({0, 0}, {1300, 400}, {0, 800});
  auto* text = label->addComponent<qv::Text>();
  text->fontSize = 200;
  text->setText("HHHH");

  struct Box {
    // The minima start above any coordinate of the frame and the maxima below, so the first lit
    // pixel sets all four. If nothing is lit, x1 stays -1.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // lit pixels, y up; x1 < 0: none
  };
  // Draws a whole frame and returns the bounding box of its bright pixels, with y counted up.
  auto drawn = [&] {
    renderer->beginFrame(qv::Color::black());
    qv::Canvas::renderAll(*renderer);
    qv::PixelImage frame;
    EXPECT_TRUE(renderer->readPixels(frame, &error)) << error;
    Box b;
    for (int y = 0; y < 2248; ++y)
      for (int x = 0; x < 1536; ++x)
        if (frame.at(x, 2248 - 1 - y).r > 128) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
        }
    return b;
  };
  const Box full = drawn();
  // Without this, an empty first frame would leave the start values in `full` and every comparison
  // below would be meaningless.
  ASSERT_GE(full.x1, 0);
  const size_t renders = qv::FontLibrary::instance().renderCount();
  struct Case {
    const char* what;
    Vec2 outer, panel;
  } cases[] = {
      {"a half-size panel", {1, 1}, {0.5f, 0.5f}},
      {"a panel squeezed sideways", {1, 1}, {0.5f, 1}},
      {"a half-size panel in a half-size panel", {0.5f, 0.5f}, {0.5f, 0.5f}},
      {"a panel grown by a quarter", {1, 1}, {1.25f, 1.25f}},
  };
  // The measured box at full scale is the yardstick for each case. When growing by 1.25, its right
  // edge may be at most about 1248, since 100 + 1148 x 1.25 = 1535; wider text would be cut off by
  // the frame and fail.
  for (const Case& c : cases) {
    outer->transform().setLocalScale({c.outer.x, c.outer.y, 1});
    panel->transform().setLocalScale({c.panel.x, c.panel.y, 1});
    // Nested scales multiply: 0.5 in 0.5 gives a quarter. A full-size edge at x = 500 is then
    // expected at 100 + 400 x 0.25 = 200.
    const float sx = c.outer.x * c.panel.x, sy = c.outer.y * c.panel.y;
    const Box b = drawn();
    // Both panels' pivots are the outer panel's bottom-left corner, (100, 100).
    auto at = [](int v, float scale) { return 100 + (v - 100) * scale; };
    EXPECT_NEAR(b.x0, at(full.x0, sx), 3) << c.what;
    EXPECT_NEAR(b.x1, at(full.x1, sx), 3) << c.what;
    EXPECT_NEAR(b.y0, at(full.y0, sy), 3) << c.what;
    EXPECT_NEAR(b.y1, at(full.y1, sy), 3) << c.what;
  }
  EXPECT_EQ(qv::FontLibrary::instance().renderCount(), renders) << "glyphs made again";
  // At zero scale the text has no area, and drawing it must neither fail nor leave stray pixels.
  panel->transform().setLocalScale({0, 0, 1});
  EXPECT_LT(drawn().x1, 0) << "a panel scaled to nothing shows no text";
}

TEST_F(InterfaceTest, SlicedAndFilledImagesPlaceTheirPixels) {
  std::string error;
  auto renderer = qv::SdlRenderer::createOffscreen(1536, 2248, &error);
  ASSERT_TRUE(renderer) << error;
  // A 30 x 30 frame: a 10-pixel red border around a green centre.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  SDL_Rect centre{10, 10, 10, 10};
  SDL_FillRect(surface, &centre, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
  auto texture = renderer->createTexture(surface, "frame");
  // The surface is released before anything is drawn, so from here on the texture has to stand on
  // its own.
  SDL_FreeSurface(surface);
  auto sprite = qv::Sprite::fromTexture(texture);
  // Borders are counted in the sprite's pixels and match the red frame drawn above. A wrong value
  // would stretch part of the red into the centre.
  sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 10;

  auto* sliced = element("Sliced", {100, 100, 300, 300});
  auto* img = sliced->getComponent<qv::Image>();
  img->sprite = sprite;
  img->type = qv::Image::Type::Sliced;
  // The same frame in a panel at half size: its borders are halved with it.
  auto* half = element("Half", {100, 1000, 600, 600});
  half->getComponent<qv::Image>()->color = qv::Color(0, 0, 0, 0);
  half->transform().setLocalScale({0.5f, 0.5f, 1});
  auto* halfImg = element("Sliced", {0, 0, 600, 600}, half)->getComponent<qv::Image>();
  halfImg->sprite = sprite;
  halfImg->type = qv::Image::Type::Sliced;
  struct Bar {
    qv::Image::FillMethod method;
    int origin;
    Rect box;
  } bars[] = {
      {qv::Image::FillMethod::Horizontal, 0, {500, 100, 400, 100}},
      {qv::Image::FillMethod::Horizontal, 1, {500, 300, 400, 100}},
      {qv::Image::FillMethod::Vertical, 0, {1000, 100, 100, 400}},
  };
  // Each bar fills a quarter of its 400-unit length, 100 units. Origin 0 starts at the left or the
  // bottom, origin 1 at the right.
  for (const auto& b : bars) {
    auto* go = element("Bar", b.box);
    auto* bar = go->getComponent<qv::Image>();
    bar->color = qv::Color(0, 0, 1, 1);
    bar->type = qv::Image::Type::Filled;
    bar->fillMethod = b.method;
    bar->fillOrigin = b.origin;
    bar->fillAmount = 0.25f;
  }
  renderer->beginFrame(qv::Color::black());
  qv::Canvas::renderAll(*renderer);
  qv::PixelImage frame;
  ASSERT_TRUE(renderer->readPixels(frame, &error)) << error;
  auto at = [&](int x, int yUp) { return frame.at(x, 2248 - 1 - yUp); };
  using Px = qv::PixelImage::Rgba;
  const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  // Borders keep 10 units whatever the size; the centre stretches.
  EXPECT_EQ(at(105, 250), red);
  EXPECT_EQ(at(250, 395), red);
  // x = 115 is just inside the 10-unit border. Stretching the sprite as a whole, from 30 to 300,
  // would make the border 100 wide and this pixel red.
  EXPECT_EQ(at(115, 250), green);
  EXPECT_EQ(at(250, 250), green);
  EXPECT_EQ(at(385, 385), green);
  // Half size: 300 x 300 at (100, 1000), borders 5 wide.
  EXPECT_EQ(at(102, 1150), red);
  // With borders of 5 the red ends at x = 105; unscaled borders of 10 would still be red here.
  EXPECT_EQ(at(108, 1150), green);
  EXPECT_EQ(at(250, 1297), red);
  EXPECT_EQ(at(250, 1292), green);
  // A quarter of each bar, from its origin.
  EXPECT_EQ(at(550, 150), blue);
  // The first bar is blue from 500 to 600, the second from 800 to 900, and the upright one from y
  // = 100 to 200. Each pair of samples lies on either side of such an edge.
  EXPECT_EQ(at(650, 150), black);
  EXPECT_EQ(at(850, 350), blue);
  EXPECT_EQ(at(750, 350), black);
  EXPECT_EQ(at(1050, 150), blue);
  EXPECT_EQ(at(1050, 250), black);
}

TEST(TextLayoutTest, WrapsWordsAndAligns) {
  qv::Engine engine;
  auto* go = qv::GameObject::create("Label");
  auto* text = go->addComponent<qv::Text>();
  text->fontSize = 40;
  text->setText("alpha beta gamma delta");
  const Rect box{0, 0, 260, 400};
  // The layout is computed from a box and a scale alone, so this needs neither a canvas nor a
  // renderer.
  auto pieces = text->layout(box, 1);
  ASSERT_FALSE(pieces.empty());
  // Group the pieces into lines by their height on the box.
  std::vector<std::vector<qv::Text::Piece>> rows;
  float maxRight = 0;
  for (const auto& p : pieces) {
    // Pieces come in reading order with y growing downwards, so a larger y than that of the
    // current row's first piece starts a new line.
    if (rows.empty() || p.y > rows.back().front().y) rows.emplace_back();
    rows.back().push_back(p);
    maxRight = std::max(maxRight, p.x + p.w);
  }
  for (const auto& row : rows) {
    // The space at which a line is broken must be dropped; kept, it would shift aligned text by
    // its width.
    EXPECT_NE(row.front().text, " ") << "a line starts with a space";
    EXPECT_NE(row.back().text, " ") << "a line ends with a space";
  }
  size_t lines = rows.size();
  EXPECT_GE(lines, 2u);
  EXPECT_LE(maxRight, box.w);
  text->wrap = false;
  text->align = qv::Text::Align::Right;
  // Without wrapping, the last piece ends the single line, so with right alignment its right edge
  // must meet the box's at 2000.
  pieces = text->layout({0, 0, 2000, 400}, 1);
  EXPECT_NEAR(pieces.back().x + pieces.back().w, 2000, 0.5);
}

}  // namespace
