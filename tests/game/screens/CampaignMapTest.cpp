/*
 * Drives the campaign map by injecting pointer events and stepping frames, then reads the
 * controller's public state. The player's node number decides which pages are unlocked and how a
 * node looks and takes taps; the config records decide its boss. The controller writes its page
 * and scroll position back to GameStatic, so one map shapes how the next one opens unless the
 * fixture clears that state. Node number and records therefore have to be in place before a map is
 * built or its first frames run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/InputEvent.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/HeroController.h"
#include "game/screens/CampaignController.h"
#include "game/screens/MapView.h"
#include "game/screens/Node.h"
#include "game/screens/PopupNode.h"
#include "game/screens/TutorialNewbie.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {

using qv::InputEvent;
using qv::InputEventType;
using qv::Vec2;
using Status = Enums::StatusNode;

// Entries of `overrideConfig` are keyed "boss1", "boss2" and so on by place in the `bosses` list,
// counted from one, and not by boss id.
CampaignConfig record(int node, std::string bosses, int keyBoss, std::string overrideConfig) {
  CampaignConfig c;
  c.Node = node;
  c.ListBossId = std::move(bosses);
  c.BossKeyId = keyBoss;
  c.MaxTurn = 20;
  c.Gift = "{}";
  c.OverrideConfig = std::move(overrideConfig);
  return c;
}

// A home-less map in a headless scene: the player's node is set before the map starts, then
// frames run on the virtual clock and pointer events are injected through the camera.
class CampaignMapTest : public ::testing::Test {
 protected:
  // Also called from inside a test to clear what an earlier map left behind, so it must stay safe
  // to run more than once per test.
  void SetUp() override {
    qv::Camera::setMain(&camera);
    GameStatic::MapCampaignRecentPage = 0;
    GameStatic::IsNextNode = false;
    GameStatic::FirstInitCampaign = false;
    GameStatic::RecentPositionMap = {0, 0};
    UserInfo::IsNewbie = false;
    std::vector<CampaignConfig> nodes;
    // Twenty-four nodes fill two pages of twelve: node 12 is the last of page 1 and node 13 the
    // first of page 2. Node k has boss k as its one and key boss.
    for (int k = 1; k <= 24; ++k)
      nodes.push_back(record(k, std::to_string(k), k, "{}"));
    GameStatic::ConfigMap = nodes;
  }
  void TearDown() override {
    // The main camera points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    qv::Camera::setMain(nullptr);
    GameStatic::ConfigMap.reset();
    UserInfo::Node = 0;
  }

  // The popup is attached before any frame runs, and the three frames then let the controller
  // start and bring its node into view. Tests that need something else set before the first frame
  // build the map by hand instead.
  CampaignController* open(int playerNode) {
    UserInfo::Node = playerNode;
    auto* go = qv::GameObject::create("Campaign");
    map = go->addComponent<CampaignController>();
    attachPopup();
    engine.runFrames(3, 1.0 / 60);
    return map;
  }
  // The node popup as the home scene gives it to the map: an object of its own, hidden.
  void attachPopup() {
    auto* popup = qv::GameObject::create("PopupNode");
    map->popupNode = popup->addComponent<PopupNode>();
    popup->setActive(false);
  }
  // Null when no page holds the node, so a test that may ask for a missing one has to check.
  Node* node(int k) {
    for (MapView* view : map->mapViews)
      for (Node* n : view->ListNodes)
        if (n->GetNode() == k) return n;
    return nullptr;
  }
  Vec2 screenOf(Node* n) { return camera.worldToScreen(n->transform().position().xy()); }
  // Goes straight to the event system, so the effect can be checked at once without running a
  // frame.
  void send(InputEventType type, Vec2 screen) { events.process(InputEvent::pointer(type, screen)); }
  void tap(Vec2 screen) {
    send(InputEventType::PointerDown, screen);
    send(InputEventType::PointerUp, screen);
  }
  // Presses on empty map (below the nodes) and drags sideways in steps of `step` pixels.
  void drag(int moves, float step) {
    // Half of the camera's width of 1536, so there is equal room to drag either way.
    Vec2 at{768, 300};
    send(InputEventType::PointerDown, at);
    // One event per step matters: the map limits its shift per move, so many small moves scroll
    // further than one long move over the same distance.
    for (int i = 0; i < moves; ++i) {
      at.x += step;
      send(InputEventType::PointerMove, at);
    }
    send(InputEventType::PointerUp, at);
  }
  float containerX() const { return map->mapContainer->localPosition().x; }

  qv::Engine engine;
  qv::Camera camera{1536, 2248};
  qv::EventSystem events;
  CampaignController* map = nullptr;
};

TEST_F(CampaignMapTest, UnlockedPagesFollowThePlayersNode) {
  struct Case {
    int playerNode, maxPage;
  };
  // Nodes 12 and 13 stand on either side of the page border. Node 40 lies past the last record,
  // and the page count still stops at 2.
  for (Case c : {Case{1, 1}, Case{12, 1}, Case{13, 2}, Case{40, 2}}) {
    SCOPED_TRACE(c.playerNode);
    // The map of the previous case has stored its page and marked the campaign as entered, which
    // would make this one open as a return visit.
    SetUp();
    open(c.playerNode);
    EXPECT_EQ(map->maxPage, c.maxPage);
    EXPECT_EQ(map->mapViews[1]->CanClick(), c.maxPage == 2);
    EXPECT_TRUE(map->mapViews[0]->CanClick());
    qv::destroy(map->gameObject());
    // The overlay, built here for the player on node 1, is an object of its own and does not go
    // away with the map.
    if (map->tutorialNewbie) qv::destroy(map->tutorialNewbie->gameObject());
    engine.runFrame(1.0 / 60);
  }
}

TEST_F(CampaignMapTest, NodeStatusPlateAndTapAreaFollowThePlayersNode) {
  struct Case {
    int playerNode, node;
    Status status;
    const char* plate;
    bool tappable;
  };
  const Case cases[] = {
      {5, 1, Status::Past, "nodeVer60002", true},
      {5, 4, Status::Past, "nodeVer60002", true},
      {5, 5, Status::Present, "nodeVer60001", true},
      {5, 6, Status::Future, "nodeVer60003", false},
      {5, 24, Status::Future, "nodeVer60003", false},
      {13, 12, Status::Past, "nodeVer60002", true},
      {13, 13, Status::Present, "nodeVer60001", true},
      {1, 1, Status::Present, "nodeVer60001", true},
      {1, 2, Status::Future, "nodeVer60003", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("player " + std::to_string(c.playerNode) + " node " + std::to_string(c.node));
    UserInfo::Node = c.playerNode;
    auto* go = qv::GameObject::create("Campaign");
    map = go->addComponent<CampaignController>();
    // Builds the nodes directly, without running a frame, so neither centring nor the tutorial has
    // a part in these checks.
    map->initMap();
    Node* n = node(c.node);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->statusNode, c.status);
    EXPECT_EQ(n->plateSpriteName, c.plate);
    // Past and present nodes take taps; a future one has its collider switched off and so never
    // receives the press.
    EXPECT_EQ(n->collider2DNode->enabled(), c.tappable);
    EXPECT_EQ(n->gameObject()->name(), "Node" + std::to_string(c.node));
    EXPECT_EQ(n->textNode->text(), std::to_string(c.node));
    qv::destroy(go);
    engine.runFrame(1.0 / 60);
  }
}

TEST_F(CampaignMapTest, BossPictureAndScaleFromTheNodesRecord) {
  // The key boss's place in the list picks the override. On node 1 boss 7 is second, so "boss2"
  // gives 1.5; on node 2 boss 3 is first and has no entry, so the scale stays 1; on node 3 boss 9
  // is not listed, so "boss1" gives 2. Node 4 has no record here but is still built.
  GameStatic::ConfigMap = std::vector<CampaignConfig>{
      record(1, "3,7", 7, R"({"boss2":{"scale":1.5}})"),
      record(2, "3,7", 3, R"({"boss2":{"scale":1.5}})"),
      record(3, "4", 9, R"({"boss1":{"scale":2}})"),
  };
  UserInfo::Node = 3;
  auto* go = qv::GameObject::create("Campaign");
  map = go->addComponent<CampaignController>();
  map->initMap();
  EXPECT_FLOAT_EQ(node(1)->bossScale, 1.5f);
  EXPECT_FLOAT_EQ(node(2)->bossScale, 1.0f);  // no "boss1" entry
  EXPECT_FLOAT_EQ(node(3)->bossScale, 2.0f);  // key boss not listed: first entry
  EXPECT_EQ(node(1)->bossSpriteName, "BossImage_7");
  // Mirrored sideways.
  EXPECT_FLOAT_EQ(node(1)->spriteBoss->transform().localScale().x, -225.0f);
  EXPECT_FLOAT_EQ(node(1)->spriteBoss->transform().localScale().y, 225.0f);
  // Future bosses are dark silhouettes.
  EXPECT_FLOAT_EQ(node(4)->spriteBoss->color.a, 0.7f);
  EXPECT_FLOAT_EQ(node(4)->spriteBoss->color.r, 0.0f);
}

TEST_F(CampaignMapTest, PresentNodeShowsItsAnimatedBossAndTakesTapsThroughIt) {
  // The component registry is global and outlives the fixture, so the figures are registered once
  // per process, even when the test is repeated.
  static bool registered = false;
  if (!registered) {
    BattleFigures::RegisterComponents(qv::ComponentRegistry::global());
    registered = true;
  }
  qv::BundleWriter writer("boss5");
  writer.addText("Boss5", qv::AssetType::Template,
                 R"({"name": "Boss5", "root": {"name": "Boss5", "components": [
                      {"type": "BossController", "fields": {}}],
                    "children": [{"name": "Spine"}]}})");
  auto bytes = writer.build();
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto bundle = qv::ContentBundle::fromBytes(std::move(*bytes), "test");
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  auto* holder = qv::GameObject::create("Main");
  // Kept inactive so that the controller's start-up sequence does not run; the bundle can be added
  // and found all the same.
  holder->setActive(false);
  holder->addComponent<MainGameController>()->AddAssetBundle("boss5", *bundle);
  // Index 4 is node 5. Boss 5 is second in "2,5", so its scale comes from "boss2". This has to
  // happen before open(), which builds the node from the record.
  GameStatic::ConfigMap->at(4) = record(5, "2,5", 5, R"({"boss2":{"scale":1.2}})");

  open(5);
  Node* present = node(5);
  ASSERT_NE(present->bossShape, nullptr);
  // Two scales work together: the figure's root has the fixed one, and the 1.2 from the record
  // goes to its "Spine" child.
  EXPECT_FLOAT_EQ(present->bossShape->transform().localScale().x, Node::kBossFigureScale);
  EXPECT_FLOAT_EQ(present->bossShape->transform().find("Spine")->localScale().x, 1.2f);
  // The figure takes taps, and the medal's own area (over its ring) too.
  EXPECT_TRUE(present->collider2DNode->enabled());
  EXPECT_FLOAT_EQ(present->collider2DNode->size().x, Node::kPresentTapSize);
  // The still picture is made fully transparent so that it does not show behind the animated
  // figure.
  EXPECT_EQ(present->spriteBoss->color.a, 0.0f);
  EXPECT_EQ(present->bossEffect->childCount(), 1);  // the focus glow
  // Press and click are given to the figure itself, which has to pass them on to its node for the
  // popup to be filled.
  present->bossShape->handleMouseDown();
  present->bossShape->handleMouseClick();
  EXPECT_EQ(map->popupNodeFilled, 5);
}

TEST_F(CampaignMapTest, OpensOnThePresentNodeCentredOrAtThePageEnd) {
  open(5);
  EXPECT_EQ(map->currentPage, 1);
  EXPECT_LE(std::abs(node(5)->transform().position().x), map->rangeIsCenter);
  // The page is remembered and the first entry marked as done, which is what a later return from
  // battle relies on.
  EXPECT_EQ(GameStatic::MapCampaignRecentPage, 1);
  EXPECT_TRUE(GameStatic::FirstInitCampaign);
}

TEST_F(CampaignMapTest, FirstEntryOnPageTwoOpensPageTwo) {
  open(14);
  EXPECT_EQ(map->currentPage, 2);
  EXPECT_LE(std::abs(node(14)->transform().position().x), map->rangeIsCenter);
  EXPECT_FALSE(map->iconBlockParent()->activeSelf());
}

TEST_F(CampaignMapTest, CentringGivesUpAfterTwoHundredSteps) {
  open(5);
  const float before = containerX();
  // A band no node can reach and steps too small to hit the range's end.
  map->rangeIsCenter = -1000.0f;
  map->offsetMove = 0.25f;
  map->countCheckPosition = 0;
  // Setting a target by hand restarts the search from a map that open() has already placed.
  map->nodeToCenter = qv::ObjRef<Node>(node(5));
  map->showNodeToCenter();
  EXPECT_LE(map->countCheckPosition, 201);
  // 200 steps of 0.25 make a shift of 50 units to the left. The counter may read 201, as the step
  // that gives up can be counted too.
  EXPECT_NEAR(before - containerX(), 200 * 0.25f, 1e-3f);
  // The target is dropped on giving up, so later frames do not take up the search again.
  EXPECT_FALSE(map->nodeToCenter);
}

TEST_F(CampaignMapTest, CentringStopsAtTheRangeEnd) {
  open(1);  // node 1 sits left of where the page can scroll
  EXPECT_FLOAT_EQ(containerX(), map->maxWorldX);
  // A count below 200 shows that the search ended at the edge and not by running out of steps.
  EXPECT_LT(map->countCheckPosition, 200);
}

TEST_F(CampaignMapTest, TapOpensThePopupButNotAfterTheMapScrolled) {
  open(5);
  Node* past = node(4);
  const Vec2 at = screenOf(past);
  tap(at);
  EXPECT_EQ(map->popupNodeFilled, 4);
  EXPECT_TRUE(map->popupObject()->activeSelf());
  // The tap also saves the scroll position, so that the map can come back to the same place after
  // a battle.
  EXPECT_EQ(GameStatic::RecentPositionMap.x, map->localPosition.x);
  // Half a second, enough for the popup to finish growing to its full size.
  engine.runFrames(30, 1.0 / 60);
  EXPECT_FLOAT_EQ(map->popupObject()->transform().localScale().x, 1.0f);

  map->HidePopupNode();
  // Cleared by hand so that a zero further down proves the popup was not filled again.
  map->popupNodeFilled = 0;
  // Press on the node, drag the map and come back over the node before releasing.
  const float before = containerX();
  send(InputEventType::PointerDown, at);
  // A press alone opens nothing; the decision is made on release.
  EXPECT_FALSE(map->popupObject()->activeSelf());
  for (int i = 1; i <= 3; ++i)
    send(InputEventType::PointerMove, {at.x - 100.0f * i, at.y});
  // One jump back over 300 pixels does not undo the three moves of 100, because the shift is
  // limited per move. The pointer is where it began but the map is not.
  send(InputEventType::PointerMove, at);
  const float moved = containerX();
  send(InputEventType::PointerUp, at);
  EXPECT_NE(moved, before);  // the map did scroll
  EXPECT_EQ(map->popupNodeFilled, 0);
  EXPECT_FALSE(map->popupObject()->activeSelf());

  // Locked nodes take no taps.
  map->HidePopupNode();
  engine.runFrames(120, 1.0 / 60);  // inertia dies out
  tap(screenOf(node(6)));
  EXPECT_EQ(map->popupNodeFilled, 0);
}

TEST_F(CampaignMapTest, TapsWaitWhileAnAlertIsOpen) {
  // The alert is laid out on the canvas, which needs a size here. The size is static, so the test
  // puts it back to zero at the end.
  qv::Canvas::setScreenSize(1536, 2248);
  auto* popups = PopUpController::Create();
  open(5);
  PopUpController::DataPopUp alert;
  alert.Title = "Network";
  alert.Info = "Connect fail";
  popups->ShowAlert(alert);
  map->OnClickNode(4);  // the alert layer may also catch a real tap; the map must refuse too
  EXPECT_EQ(map->popupNodeFilled, 0);
  popups->HidePopUp();
  tap(screenOf(node(4)));
  EXPECT_EQ(map->popupNodeFilled, 4);
  qv::Canvas::setScreenSize(0, 0);
}

TEST_F(CampaignMapTest, DragScrollsWithInertiaInsideTheRange) {
  open(5);
  const float start = containerX();
  drag(3, -30.0f);  // -150 per move after the gain, clamped to -50
  // Three moves at the limit of -50 each make -150.
  EXPECT_FLOAT_EQ(containerX(), start - 150.0f);
  EXPECT_FLOAT_EQ(map->avgInertia, -50.0f);
  engine.runFrames(120, 1.0 / 60);
  EXPECT_LT(containerX(), start - 150.0f);  // kept gliding after the release
  // Two seconds after the release the glide has all but died: the bound is 0.01 plus 65 / 60,
  // about 1.09 units.
  EXPECT_LE(std::abs(map->avgInertia), 0.01f + 65.0f / 60);
  EXPECT_GE(containerX(), map->minWorldX);
}

TEST_F(CampaignMapTest, DragPastPageEndTurnsToTheLockedPageAndShowsTheBadge) {
  open(5);
  // Each move of 20 pixels shifts the map by the limit of 50 units, so 80 of them reach the edge
  // with some to spare. Once the page starts to turn, dragging is off and the remaining moves do
  // nothing.
  drag(80, -20.0f);  // to the end of page 1 and one more push
  EXPECT_EQ(map->currentPage, 2);
  EXPECT_FALSE(map->enableDrag);  // the page tween runs
  engine.runFrames(40, 1.0 / 60);
  EXPECT_TRUE(map->enableDrag);
  // Turning forward lands on the start of page 2, its right-hand limit: -4096 + 1024 = -3072.
  EXPECT_FLOAT_EQ(containerX(), map->maxWorldX);
  EXPECT_FLOAT_EQ(map->maxWorldX, -4096.0f + 1024.0f);
  EXPECT_TRUE(map->iconBlockParent()->activeSelf());
  EXPECT_EQ(map->iconBlockSpriteName, "blockChapter");
  EXPECT_EQ(map->textStatus->text(), "BLOCK");
  EXPECT_FALSE(map->mapViews[1]->CanClick());
  // Node 13 is the first of the locked page; the click is refused even when it is made directly,
  // without a pointer.
  map->OnClickNode(13);
  EXPECT_EQ(map->popupNodeFilled, 0);

  // The last page has no next one.
  drag(80, -20.0f);
  engine.runFrames(40, 1.0 / 60);
  EXPECT_EQ(map->currentPage, 2);

  map->HideIconBlock();
  EXPECT_FALSE(map->iconBlockParent()->activeSelf());
  // Reloading looks at the current page again, so the badge comes back while that page is still
  // locked.
  map->ReloadCampaign();
  EXPECT_TRUE(map->iconBlockParent()->activeSelf());

  // And back: a push right at the page's start returns to page 1, badge hidden.
  drag(80, 20.0f);
  engine.runFrames(40, 1.0 / 60);
  EXPECT_EQ(map->currentPage, 1);
  // Turning back lands on the far end of page 1, next to the page just left, and not on its start.
  EXPECT_FLOAT_EQ(containerX(), map->minWorldX);
  EXPECT_FALSE(map->iconBlockParent()->activeSelf());
}

TEST_F(CampaignMapTest, BadgeBeyondTheSecondPageSaysComingSoon) {
  open(30);
  // The map has two pages, so the third is set by hand. Node 30 would have unlocked both real
  // pages, yet the badge still appears.
  map->currentPage = 3;
  map->showIconBlock();
  EXPECT_EQ(map->iconBlockSpriteName, "blockChapterRelease");
  EXPECT_EQ(map->textStatus->text(), "COMINGSOON");
  EXPECT_TRUE(map->iconBlockParent()->activeSelf());
}

TEST_F(CampaignMapTest, NewPlayerIsWalkedThroughTheFirstTap) {
  qv::LogCapture log;
  auto* dock = qv::GameObject::create("DockTutorial");
  dock->transform().setPosition({1.0f, -2.5f, 0});
  UserInfo::Node = 1;
  auto* go = qv::GameObject::create("Campaign");
  map = go->addComponent<CampaignController>();
  // The tutorial needs the dock as its second target, so it is set between adding the controller
  // and the first frame. That is why open() is not used here.
  map->dockTutorial = &dock->transform();
  attachPopup();
  engine.runFrames(3, 1.0 / 60);

  TutorialNewbie* tutorial = map->tutorialNewbie.get();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_TRUE(UserInfo::IsNewbie);
  EXPECT_TRUE(map->CheckBlockClickByTutorial());
  EXPECT_EQ(tutorial->StepTutorialNewbie, 1);
  const qv::Vec3 first = node(1)->transform().position();
  // The hand floats one unit above the node, while the mask's opening sits on the node itself.
  EXPECT_FLOAT_EQ(tutorial->TransformHand->position().y, first.y + 1);
  EXPECT_FLOAT_EQ(tutorial->SpriteMaskBoss->transform().position().x, first.x);

  // The map does not scroll under the overlay.
  const float start = containerX();
  drag(5, -40.0f);
  engine.runFrames(10, 1.0 / 60);
  EXPECT_FLOAT_EQ(containerX(), start);

  // The overlay stops scrolling but lets this tap through. The step is logged once, and the
  // opening moves from the boss to the button.
  tap(screenOf(node(1)));
  EXPECT_EQ(map->popupNodeFilled, 1);
  EXPECT_EQ(log.count("StepTutorialNewbie 1"), 1);
  EXPECT_FALSE(tutorial->SpriteMaskBoss->activeSelf());
  EXPECT_TRUE(tutorial->SpriteMaskButton->activeSelf());
  EXPECT_FLOAT_EQ(tutorial->SpriteMaskButton->transform().position().y, -2.5f);
  // The hand stands 1.5 units left of the dock: 1.0 - 1.5 = -0.5, at the dock's own height.
  EXPECT_FLOAT_EQ(tutorial->TransformHand->position().x, -0.5f);
  EXPECT_FLOAT_EQ(tutorial->TransformHand->position().y, -2.5f);
}

TEST_F(CampaignMapTest, ReturningPlayerGetsNoOverlay) {
  open(2);
  EXPECT_FALSE(map->tutorialNewbie);
  EXPECT_FALSE(map->CheckBlockClickByTutorial());
  EXPECT_FALSE(UserInfo::IsNewbie);
}

TEST_F(CampaignMapTest, ReturnFromBattleKeepsThePageUnlessTheNextNodeIsAsked) {
  // A campaign already entered, with a remembered page and position, is a return visit: the map
  // restores -3500 exactly instead of centring on node 14.
  GameStatic::FirstInitCampaign = true;
  GameStatic::MapCampaignRecentPage = 2;
  GameStatic::RecentPositionMap = {-3500.0f, 0.0f};
  open(14);
  EXPECT_EQ(map->currentPage, 2);
  EXPECT_FLOAT_EQ(containerX(), -3500.0f);
  qv::destroy(map->gameObject());
  engine.runFrame(1.0 / 60);

  // Asking for the next node outweighs the remembered page: page 2 is stored, but node 12 lies on
  // page 1 and the map opens there, centred.
  GameStatic::IsNextNode = true;
  GameStatic::MapCampaignRecentPage = 2;
  open(12);
  EXPECT_EQ(map->currentPage, 1);
  EXPECT_LE(std::abs(node(12)->transform().position().x), map->rangeIsCenter + 1e-4f);
}

TEST_F(CampaignMapTest, EditorButtonsAndPlayHandOver) {
  auto* holder = qv::GameObject::create("Main");
  holder->setActive(false);  // no start-up sequence here
  auto* main = holder->addComponent<MainGameController>();
  int edited = 0;
  // Records the node it is called with, in place of an editor.
  main->EditNode = [&](int32_t n, int32_t) { edited = n; };

  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    // The flag is read when the nodes are built, so it is set before initMap(). The loop ends with
    // it true, which leaves the edit buttons visible on the map opened below.
    main->ShowEditor = show;
    auto* go = qv::GameObject::create("Campaign");
    map = go->addComponent<CampaignController>();
    UserInfo::Node = 3;
    map->initMap();
    EXPECT_EQ(node(2)->btnEditNode->activeSelf(), show);
    qv::destroy(go);
    engine.runFrame(1.0 / 60);
  }
  open(3);
  engine.runFrames(60, 1.0 / 60);
  tap(camera.worldToScreen(node(2)->btnEditNode->transform().position().xy()));
  EXPECT_EQ(edited, 2);

  int played = 0;
  // Replaces the start of a battle with a counter, so only the values handed to the main
  // controller are checked.
  map->playGame = [&] { ++played; };
  map->OnPlayGame(3, {5, 6}, 17);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(main->CurrentNodeCampaign, 3);
  EXPECT_EQ(main->TurnOfGame, 17);
  ASSERT_TRUE(main->CurrentListBoss.has_value());
  EXPECT_EQ(*main->CurrentListBoss, (std::vector<int32_t>{5, 6}));
}

}  // namespace
