/*
 * Feeds pointer and focus events into the event system and checks who hears what, and in which
 * order. Tests place objects at world points, and the helpers turn those points into screen pixels
 * through the main camera. Recorder components append what they hear to one log owned by the
 * fixture, and take() returns that log and empties it, so each check covers only what happened
 * since the last one. The hexagon test at the end sends no events and asks its collider directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <random>
#include "engine/app/InputQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/CircleCollider2D.h"
#include "engine/input/EventSystem.h"
#include "engine/input/HexagonCollider2D.h"
#include "engine/input/PointerHandlers.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

namespace {

using qv::InputEvent;
using qv::InputEventType;
using qv::Vec2;

// Writes "object:event" for everything its object hears.
struct Recorder : qv::Component,
                  qv::IPointerDownHandler,
                  qv::IPointerUpHandler,
                  qv::IPointerClickHandler,
                  qv::IPointerEnterHandler,
                  qv::IPointerExitHandler,
                  qv::IBeginDragHandler,
                  qv::IDragHandler,
                  qv::IEndDragHandler {
  // Borrowed from the fixture. It must be set before the first event arrives, because note()
  // writes through it without a check.
  std::vector<std::string>* log = nullptr;
  void note(const char* what) { log->push_back(name() + ":" + what); }
  void onPointerDown(const qv::PointerEventData&) override { note("down"); }
  void onPointerUp(const qv::PointerEventData&) override { note("up"); }
  void onPointerClick(const qv::PointerEventData&) override { note("click"); }
  void onPointerEnter(const qv::PointerEventData&) override { note("enter"); }
  void onPointerExit(const qv::PointerEventData&) override { note("exit"); }
  void onBeginDrag(const qv::PointerEventData&) override { note("begindrag"); }
  void onDrag(const qv::PointerEventData&) override { note("drag"); }
  void onEndDrag(const qv::PointerEventData&) override { note("enddrag"); }
};

// A 540 x 960 screen showing 10 world units top to bottom: 96 pixels per unit, origin at the
// centre of the screen.
class EventSystemTest : public ::testing::Test {
 protected:
  // The main camera is a global pointer to a member of this fixture, so TearDown has to clear it
  // before the camera is destroyed.
  void SetUp() override { qv::Camera::setMain(&camera_); }
  void TearDown() override { qv::Camera::setMain(nullptr); }

  template <class Collider = qv::BoxCollider2D>
  qv::GameObject* object(const char* name, Vec2 world, float z = 0, bool listen = true) {
    auto* go = qv::GameObject::create(name);
    go->transform().setPosition({world.x, world.y, z});
    go->addComponent<Collider>();
    if (listen) go->addComponent<Recorder>()->log = &log_;
    return go;
  }
  // The world point (1, 0) is 96 pixels right of the centre, which gives the screen point (366,
  // 480).
  static Vec2 screen(Vec2 world) { return qv::Camera::main()->worldToScreen(world); }
  void down(Vec2 world, int id = InputEvent::kMousePointer) {
    events_.process(InputEvent::pointer(InputEventType::PointerDown, screen(world), id));
  }
  void moveTo(Vec2 world, int id = InputEvent::kMousePointer) {
    events_.process(InputEvent::pointer(InputEventType::PointerMove, screen(world), id));
  }
  void up(Vec2 world, int id = InputEvent::kMousePointer) {
    events_.process(InputEvent::pointer(InputEventType::PointerUp, screen(world), id));
  }
  // Emptying the log is part of the job: without it the next exact comparison would also see the
  // old entries.
  std::vector<std::string> take() {
    auto out = log_;
    log_.clear();
    return out;
  }

  // Declared first and so destroyed last: the world outlives the camera and the event system.
  qv::Engine engine_;
  qv::Camera camera_{540, 960};
  qv::EventSystem events_;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(EventSystemTest, ReleaseGoesToThePressedObject) {
  object("A", {-1, 0});
  object("B", {1, 0});
  down({-1, 0});
  moveTo({1, 0});
  up({1, 0});
  // The move covers 2 units, or 192 pixels, which is enough for a drag. Hover follows the pointer,
  // so B is entered, but the drag and the release stay with A, where the press began. The drag
  // also rules out a click.
  EXPECT_EQ(take(), (Log{"A:enter", "A:down", "A:exit", "B:enter", "A:begindrag", "A:drag", "A:up",
                         "A:enddrag"}));
}

TEST_F(EventSystemTest, ClickOnlyWithoutMovementPastTheThreshold) {
  // Distances are in screen pixels. The cases show that 10 still counts as a click and 40 is
  // already a drag, so the threshold lies between them.
  struct Case {
    float movePixels;
    bool click;
    bool drag;
  } cases[] = {{0, true, false}, {6, true, false}, {10, true, false}, {40, false, true}};
  auto* a = object("A", {0, 0});
  // A box 3 units wide reaches 144 pixels to each side, so both the 40 pixel move and the later
  // move of 1 unit stay on the object and cause no exit.
  a->getComponent<qv::BoxCollider2D>()->setSize({3, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movePixels);
    Vec2 start = screen({0, 0});
    events_.process(InputEvent::pointer(InputEventType::PointerDown, start));
    events_.process(
        InputEvent::pointer(InputEventType::PointerMove, start + Vec2(c.movePixels, 0)));
    events_.process(InputEvent::pointer(InputEventType::PointerUp, start + Vec2(c.movePixels, 0)));
    auto log = take();
    auto has = [&](const char* what) {
      return std::find(log.begin(), log.end(), std::string("A:") + what) != log.end();
    };
    EXPECT_EQ(has("click"), c.click);
    EXPECT_EQ(has("begindrag"), c.drag);
    EXPECT_EQ(has("enddrag"), c.drag);
    EXPECT_TRUE(has("up"));
  }
  // Moving away and back again is a drag, not a click.
  down({0, 0});
  moveTo({1, 0});
  moveTo({0, 0});
  up({0, 0});
  // There is no enter, since the last case left the pointer hovering over A. Each of the two moves
  // gives a drag, and coming back to the start does not turn the press into a click again.
  EXPECT_EQ(take(), (Log{"A:down", "A:begindrag", "A:drag", "A:drag", "A:up", "A:enddrag"}));
}

TEST_F(EventSystemTest, TopmostByLayerThenOrderThenDepth) {
  struct Case {
    const char* lowLayer;
    int lowOrder;
    float lowZ;
    const char* highLayer;
    int highOrder;
    float highZ;
  } cases[] = {
      {"Default", 50, 0, "Boss", 0, 0},  // the layer beats any order
      {"Pet", 5, 0, "Pet", 6, 0},        // then the order
      {"Pet", 6, 0, "Pet", 6, -1},       // then nearer the camera
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lowLayer) + " vs " + c.highLayer);
    // The one that should lose is made last, so creation order alone would pick it.
    auto* high = object("High", {0, 0}, c.highZ);
    auto* low = object("Low", {0, 0}, c.lowZ);
    high->getComponent<qv::BoxCollider2D>()->setSorting(c.highLayer, c.highOrder);
    low->getComponent<qv::BoxCollider2D>()->setSorting(c.lowLayer, c.lowOrder);
    // Asks for the hit directly, so no press or hover state is involved.
    EXPECT_EQ(events_.topmostAt(screen({0, 0})), high);
    // The next case puts its pair on the same spot, and inactive objects are not hit, so this pair
    // no longer competes.
    high->setActive(false);
    low->setActive(false);
  }
}

TEST_F(EventSystemTest, DisabledOrInactiveObjectsGetNothing) {
  auto* under = object("Under", {0, 0});
  auto* top = object("Top", {0, 0});
  // Both boxes share one spot; the layer puts this one in front.
  top->getComponent<qv::BoxCollider2D>()->setSorting("Effect", 0);

  top->getComponent<Recorder>()->setEnabled(false);  // hit, but deaf: the press stops there
  down({0, 0});
  up({0, 0});
  EXPECT_EQ(take(), Log{});

  top->setActive(false);  // gone from the world: the one under it is hit
  down({0, 0});
  up({0, 0});
  // The enter is heard only now, because until this press the hover belonged to the object in
  // front.
  EXPECT_EQ(take(), (Log{"Under:enter", "Under:down", "Under:up", "Under:click"}));

  // Deactivated between press and release: it hears no release.
  down({0, 0});
  under->setActive(false);
  up({0, 0});
  // No enter, as the pointer was already over the object, and after the deactivation no up, click
  // or exit.
  EXPECT_EQ(take(), Log{"Under:down"});
}

TEST_F(EventSystemTest, ParentsHearWhatTheirChildrenDoNotHandle) {
  // The parent listens but has no collider, while the child has a collider but no handler. The hit
  // on the child therefore has to travel up the hierarchy.
  auto* parent = qv::GameObject::create("Parent");
  parent->addComponent<Recorder>()->log = &log_;
  auto* child = qv::GameObject::create("Child", &parent->transform());
  child->addComponent<qv::CircleCollider2D>()->setRadius(0.5f);
  down({0.4f, 0});
  up({0.4f, 0});
  EXPECT_EQ(take(), (Log{"Parent:enter", "Parent:down", "Parent:up", "Parent:click"}));
  down({0.6f, 0});  // outside the circle
  up({0.6f, 0});
  // The press itself updates the hover, so the exit comes without any move. Nothing lies under the
  // pointer, so the press and release reach nobody.
  EXPECT_EQ(take(), (Log{"Parent:exit"}));
}

TEST_F(EventSystemTest, FingersAreTrackedApartAndLeaveOnRelease) {
  object("A", {-1, 0});
  object("B", {1, 0});
  down({-1, 0}, 0);
  down({1, 0}, 1);
  up({-1, 0}, 0);
  up({1, 0}, 1);
  // Each finger keeps its own pressed object, so the second press does not disturb the first.
  // Unlike the mouse, a finger stops hovering once lifted, which is why an exit follows each
  // click.
  EXPECT_EQ(take(), (Log{"A:enter", "A:down", "B:enter", "B:down", "A:up", "A:click", "A:exit",
                         "B:up", "B:click", "B:exit"}));
}

TEST_F(EventSystemTest, EventsQueuedForTheFrameAreHandledInTheInputStep) {
  object("A", {0, 0});
  events_.attach(engine_);
  qv::InputQueue::main().push(InputEvent::pointer(InputEventType::PointerDown, screen({0, 0})));
  qv::InputQueue::main().push(InputEvent::pointer(InputEventType::PointerUp, screen({0, 0})));
  // Pushing only stores the events; nothing is delivered until a frame runs.
  EXPECT_EQ(take(), Log{});
  // One frame handles the whole queue in order, so a press and a release that arrive together
  // still make a click.
  engine_.runFrame(1.0 / 60);
  EXPECT_EQ(take(), (Log{"A:enter", "A:down", "A:up", "A:click"}));
  // Unhooked while both sides are alive, since the fixture destroys the event system before the
  // engine.
  events_.detach();
}

TEST_F(EventSystemTest, FocusChangesReachThePlatform) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("qv_focus_" + std::to_string(rd()));
  {
    qv::Platform platform(dir.string());
    std::vector<bool> heard;
    platform.app().onFocus([&](bool f) { heard.push_back(f); });
    InputEvent lost;
    lost.type = InputEventType::FocusLost;
    InputEvent gained;
    gained.type = InputEventType::FocusGained;
    // The event system is never handed the platform, which is reachable as Platform::current()
    // while it lives. Losing focus goes first because the application starts focused and reports
    // only changes.
    events_.process(lost);
    events_.process(gained);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  }
  // Comes after the inner block, since closing the platform saves its prefs into this folder.
  std::filesystem::remove_all(dir);
}

TEST(HexagonColliderTest, PointsInsideAndOutside) {
  qv::Engine engine;
  auto* go = qv::GameObject::create("Tile");
  auto* hex = go->addComponent<qv::HexagonCollider2D>();
  hex->setRadius(1);
  go->transform().setPosition({10, 0, 0});
  // The radius of 1 runs from centre to corner, and from centre to edge it is 0.866. A flat-topped
  // tile has corners at x = 1 and -1, a pointy one at y = 1 and -1, so (0.99, 0) is inside only
  // the first. At (0.75, 0.5) the flat tile's slanted edge has already cut in, while the pointy
  // one still covers the point.
  struct Case {
    Vec2 local;
    bool flatInside;
    bool pointyInside;
  } cases[] = {
      {{0, 0}, true, true},         {{0.99f, 0}, true, false},  // a flat hexagon's corner
      {{0, 0.99f}, false, true},    {{0, 0.85f}, true, true},   // top edge at 0.866
      {{0.75f, 0.5f}, false, true}, {{0.5f, 0.8f}, true, false}, {{-0.6f, -0.6f}, true, true},
  };
  for (const auto& c : cases) {
    Vec2 world = Vec2(10, 0) + c.local;
    hex->setFlatTop(true);
    EXPECT_EQ(hex->overlapPoint(world), c.flatInside) << c.local.x << "," << c.local.y;
    hex->setFlatTop(false);
    EXPECT_EQ(hex->overlapPoint(world), c.pointyInside) << c.local.x << "," << c.local.y;
  }
  // Scale and rotation of the object carry over.
  hex->setFlatTop(true);
  go->transform().setLocalScale({2, 2, 1});
  // Doubled, the corner lies at 10 + 2 = 12, so 11.9 is inside.
  EXPECT_TRUE(hex->overlapPoint({11.9f, 0}));
  go->transform().setLocalEulerAngles({0, 0, 90});
  // Turned by 90 degrees, the tile has a flat side here, at 10 + 1.732, and its corner now points
  // up to y = 2.
  EXPECT_FALSE(hex->overlapPoint({11.9f, 0}));
  EXPECT_TRUE(hex->overlapPoint({10, 1.9f}));
}

}  // namespace
