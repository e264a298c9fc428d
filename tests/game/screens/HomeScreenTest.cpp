/*
 * Loads the real home scene and checks how it answers to the profile, the tab buttons and swipes.
 * Its input is static state in UserInfo, GameStatic and SceneController, read while the scene
 * loads or in its first frame, so a test sets it before calling loadHome(). HomeController holds
 * the current tab and the counters, and MainViewController holds the views, which are switched by
 * their active flags. DragHomeController moves that same main view sideways and, on release, sets
 * the home screen's current tab to the page it settles on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/BundleCache.h"
#include "engine/assets/HttpClient.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/ArenaController.h"
#include "game/screens/BossIcon.h"
#include "game/screens/CampaignController.h"
#include "game/screens/DragHomeController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MonstersController.h"
#include "game/screens/PopupNode.h"
#include "game/services/ConstantUrl.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/services/SoundController.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The real home scene in a fresh engine, with the run-wide state it reads reset.
class HomeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Falls in the middle band of screen shapes: background scale 1.3 and view scale 1.2.
    GameStatic::ScaleRatio = 0.56f;
    GameStatic::MonsterIdAfterLoad = 0;
    GameStatic::ConfigMap.reset();
    SceneController::EnumTabMenuHome = TabMenuHome::Campaign;
    UserInfo::Gem = 0;
    UserInfo::Gold = 0;
    UserInfo::Power = 0;
    UserInfo::MaxPower = 100;
    UserInfo::UserConfig.reset();
    HomeArt::Reset();
    // The engine is new for each test and knows no scenes yet, so this has to come before the
    // first loadScene().
    HomeScene::Register(engine.scenes());
  }
  void TearDown() override {
    GameStatic::ConfigMap.reset();
    GameStatic::ScaleRatio = 0;
    UserInfo::UserConfig.reset();
  }

  // Loads the home scene and runs its first frame (the controllers' start).
  HomeController* loadHome() {
    EXPECT_TRUE(engine.scenes().loadScene("HomeScene").ok);
    engine.runFrame(kFrame);
    // A test that loads the scene twice must take the pointer again from the second call, since
    // the controller belongs to the scene that was loaded.
    HomeController* home = HomeController::Instance();
    EXPECT_NE(home, nullptr);
    return home;
  }

  // Reads the view's own flag and ignores its parents, so it tells which view was switched on and
  // not whether it can be seen.
  static bool shown(const qv::Component* view) { return view->gameObject()->activeSelf(); }

  qv::Engine engine;
};

struct ShapeCase {
  float ratio;
  float background;
  float view;
};

TEST_F(HomeSceneTest, ScreenShapeChoosesBackgroundAndViewScales) {
  // The values lie close to the steps: between 0.5 and 0.51 both scales change, between 0.6 and
  // 0.62 both drop to 1, and between 0.7 and 0.75 only the view's scale changes, to 0.9.
  const std::vector<ShapeCase> cases = {
      {0.46f, 1.52f, 1.3f}, {0.5f, 1.52f, 1.3f}, {0.51f, 1.3f, 1.2f},
      {0.56f, 1.3f, 1.2f},  {0.6f, 1.3f, 1.2f},  {0.62f, 1.0f, 1.0f},
      {0.7f, 1.0f, 1.0f},   {0.75f, 1.0f, 0.9f}, {1.33f, 1.0f, 0.9f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio));
    // Set before loading, because the scene picks its scales once as it starts.
    GameStatic::ScaleRatio = c.ratio;
    HomeController* home = loadHome();
    ASSERT_NE(home, nullptr);
    EXPECT_FLOAT_EQ(home->imageHome->transform().localScale().x, c.background);
    EXPECT_FLOAT_EQ(home->imageHome->transform().localScale().y, c.background);
    EXPECT_FLOAT_EQ(home->vectorScale.y, c.view);
    CampaignController* map = home->mainViewController->campaignController;
    EXPECT_FLOAT_EQ(map->transform().localScale().y, c.view);
    // The lower edge follows the scaled map: at ratio 0.56 it lies 1.2 map heights below the
    // origin.
    EXPECT_FLOAT_EQ(home->TransformBot->localPosition().y, -HomeController::kMapHeight * c.view);
  }
}

TEST_F(HomeSceneTest, CountersShowTheProfile) {
  UserInfo::Gem = 12;
  UserInfo::Gold = 3400;
  UserInfo::Power = 7;
  UserInfo::MaxPower = 60;
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->txtGem->text(), "12");
  EXPECT_EQ(home->txtGold->text(), "3400");
  EXPECT_EQ(home->txtPower->text(), "7/60");

  UserInfo::Gold = 10;
  UserInfo::Power = 8;
  // Called directly and checked without running a frame, so the new text comes from these calls.
  home->ShowGold();
  home->ShowPower();
  EXPECT_EQ(home->txtGold->text(), "10");
  EXPECT_EQ(home->txtPower->text(), "8/60");

  // An upgrade on the roster pays gold: the roster's callback refreshes the counter.
  MonstersController* roster = home->mainViewController->monstersController;
  // The home screen has to install this callback on the roster; calling an empty one would throw.
  ASSERT_TRUE(roster->HandleGoldChanged);
  UserInfo::Gold = 4;
  roster->HandleGoldChanged();
  EXPECT_EQ(home->txtGold->text(), "4");

  // The power timer changes the profile and its countdown text; the screen follows.
  auto* mainGo = qv::GameObject::create("MainGameController");
  mainGo->setActive(false);  // its start-up sequence is not wanted here
  mainGo->addComponent<MainGameController>()->TextTimerPower = "04:59";
  UserInfo::Power = 9;
  // No Show method is called this time: one frame alone has to pick up both the new power and the
  // countdown text.
  engine.runFrame(kFrame);
  EXPECT_EQ(home->txtPower->text(), "9/60");
  EXPECT_EQ(home->TxtPowerTimer->text(), "04:59");
}

TEST_F(HomeSceneTest, TabButtonsSwitchViewsAndIgnoreTheCurrentTab) {
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  MainViewController* views = home->mainViewController;
  EXPECT_EQ(home->currentTab, HomeController::kTabCampaign);
  EXPECT_TRUE(shown(views->campaignController));
  EXPECT_FALSE(shown(views->monstersController));

  // Capturing starts after the load, so the lines checked below come from the tab changes alone.
  qv::LogCapture log;
  // Goes through the button's click event, which checks that the button is wired to its handler as
  // well.
  home->btnMonsters->onClick().invoke();
  EXPECT_EQ(home->currentTab, HomeController::kTabMonsters);
  EXPECT_TRUE(shown(views->monstersController));
  EXPECT_FALSE(shown(views->campaignController));
  EXPECT_TRUE(log.contains("OnShowMonsters"));
  EXPECT_TRUE(log.contains("name btnMonster"));

  log.clear();
  home->OnShowMonsters();
  // An empty log shows that choosing the current tab returns before it does anything.
  EXPECT_TRUE(log.lines().empty());

  home->btnArena->onClick().invoke();
  EXPECT_EQ(home->currentTab, HomeController::kTabArena);
  EXPECT_TRUE(shown(views->arenaController));
  EXPECT_FALSE(shown(views->monstersController));

  home->btnCampaign->onClick().invoke();
  EXPECT_EQ(home->currentTab, HomeController::kTabCampaign);
  EXPECT_TRUE(shown(views->campaignController));
  EXPECT_FALSE(shown(views->arenaController));  // the views share one place
  EXPECT_TRUE(log.contains("OnShowCampaign"));

  log.clear();
  home->OnShowCampaign();
  EXPECT_TRUE(log.lines().empty());
}

// Without the content's pictures the buttons say what they do, and each missing name is
// reported once however often it is looked up.
TEST_F(HomeSceneTest, ButtonsWithoutPicturesKeepTheirCaptionsAndWarnOnce) {
  qv::LogCapture log;
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  // Three rounds over the three tabs make the buttons look up their pictures again and again,
  // while each name counted below may be reported just once.
  for (int round = 0; round < 3; ++round) {
    home->OnShowMonsters();
    home->OnShowArena();
    home->OnShowCampaign();
  }
  for (qv::Button* button : {home->btnMonsters, home->btnCampaign, home->btnArena}) {
    // The caption is the fallback for a missing picture, so it has to stay active through the tab
    // changes.
    qv::Transform* caption = button->transform().find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->gameObject()->activeSelf()) << button->gameObject()->name();
  }
  EXPECT_EQ(log.count("missing picture btnMonster0001"), 1);
  EXPECT_EQ(log.count("missing picture btnMonster0002"), 1);
  EXPECT_EQ(log.count("missing picture btnArena0002"), 1);
}

TEST_F(HomeSceneTest, TutorialOverlayBlocksRosterArenaAndSoundButNotTheMap) {
  SoundController::Create();
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  auto* sound = SoundController::Instance();
  ASSERT_NE(sound, nullptr);
  CampaignController* map = home->mainViewController->campaignController;
  // A plain object is enough: the home screen takes the overlay as open while this reference
  // points at a living object.
  map->objTutorial = qv::ObjRef<qv::GameObject>(qv::GameObject::create("Tutorial"));

  // Compared with its earlier value and not with a fixed one, so the test does not depend on the
  // sound setting it starts from.
  const bool muted = sound->IsMute;
  home->OnShowMonsters();
  home->OnShowArena();
  home->OnChangeSound();
  EXPECT_EQ(home->currentTab, HomeController::kTabCampaign);
  EXPECT_EQ(sound->IsMute, muted);

  qv::destroy(map->objTutorial.get());
  // The frame lets the destruction take effect, after which the same calls are accepted again.
  engine.runFrame(kFrame);
  home->btnMuteSound->onClick().invoke();
  EXPECT_NE(sound->IsMute, muted);
  home->OnShowMonsters();
  EXPECT_EQ(home->currentTab, HomeController::kTabMonsters);
}

TEST_F(HomeSceneTest, AfterABattleTheRosterOpensOnTheMonsterOnce) {
  // Both values are one-time requests: the load uses them and puts them back to 0 and Campaign.
  // Without that, the second load below would open the roster again.
  GameStatic::MonsterIdAfterLoad = 7;
  SceneController::EnumTabMenuHome = TabMenuHome::Monsters;
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->currentTab, HomeController::kTabMonsters);
  MonstersController* roster = home->mainViewController->monstersController;
  EXPECT_TRUE(shown(roster));
  EXPECT_EQ(roster->focusedMonsterId, 7);
  EXPECT_EQ(GameStatic::MonsterIdAfterLoad, 0);
  EXPECT_EQ(SceneController::EnumTabMenuHome, TabMenuHome::Campaign);

  home = loadHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->currentTab, HomeController::kTabCampaign);
  EXPECT_TRUE(shown(home->mainViewController->campaignController));
  EXPECT_FALSE(shown(home->mainViewController->monstersController));
}

struct ReleaseCase {
  float localX;
  float inertia;
  int page;
};

// The page is chosen from position and direction alone, so no scene is needed. A page is 1536
// wide: -300 is 0.195 of a page, short of 0.2, and stays on 0, while -400 is 0.26 and goes to 1.
// Moving right from -2900, at 1.888, the fraction is above 0.8 and the page is 2.
TEST(DragHomeRelease, PageFromPositionAndDirection) {
  const std::vector<ReleaseCase> cases = {
      {-1900, -10, 2},  // f 0.237 is past the 0.2 needed when moving left
      {-1900, 10, 1},   // but short of the 0.8 needed when moving right
      {-1900, 0, 1},    // no movement counts as moving right
      {0, -50, 0},     {-1536, -50, 1}, {-1536, 50, 1}, {-2900, 50, 2},
      {-4608, 50, 3},  {-300, -50, 0},  {-400, -50, 1},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.localX) + " inertia " + std::to_string(c.inertia));
    EXPECT_EQ(DragHomeController::PageForRelease(c.localX, c.inertia), c.page);
  }
}

TEST_F(HomeSceneTest, SwipeDragsTheMainViewAndSettlesOnAPage) {
  HomeController* home = loadHome();
  ASSERT_NE(home, nullptr);
  qv::GameObject* dragObject = qv::GameObject::create("Drag");
  auto* drag = dragObject->addComponent<DragHomeController>();
  engine.runFrame(kFrame);
  qv::Transform& view = home->mainViewController->transform();

  // Sets the point the first move is measured from. After that, each move counts from the finger's
  // previous position, is multiplied by five and is limited to 150 either way.
  drag->FingerDown({800, 500});
  EXPECT_FLOAT_EQ(drag->avgInertia, 0);
  drag->FingerDrag({780, 500});  // 20 px left: -100
  EXPECT_FLOAT_EQ(drag->avgInertia, -100);
  EXPECT_FLOAT_EQ(view.localPosition().x, -100);
  drag->FingerDrag({700, 500});  // 80 px left: clamped to -150
  EXPECT_FLOAT_EQ(drag->avgInertia, -150);
  EXPECT_FLOAT_EQ(view.localPosition().x, -250);
  // 200 pixels right would be 1000, so the limit of 150 applies: -250 + 150 = -100.
  drag->FingerDrag({900, 500});  // far right: clamped to +150
  EXPECT_FLOAT_EQ(view.localPosition().x, -100);
  // Another 150 would bring the view to +50; it is held at 0. The finger's position is still taken
  // over, so the loop below measures from 1900.
  drag->FingerDrag({1900, 500});  // cannot go right of the first page
  EXPECT_FLOAT_EQ(view.localPosition().x, 0);
  for (int i = 1; i <= 23; ++i)
    drag->FingerDrag({1900 - 30.0f * i, 500});
  // Each step of 30 pixels comes to exactly 150, so nothing is cut off and 23 steps add up to
  // -3450.
  EXPECT_FLOAT_EQ(view.localPosition().x, -23 * 150.0f);

  // Let go at -3450 (page 2.25) after moving left: a fifth past page 2 is enough for page 3.
  CampaignController* map = home->mainViewController->campaignController;
  // Opened by hand to show that changing the page closes the node popup.
  map->popupNode->gameObject()->setActive(true);
  drag->FingerUp();
  // The tab changes at the moment of release, before the view has moved there.
  EXPECT_EQ(home->currentTab, 3);
  // 0.4 seconds on the virtual clock, enough for the view to slide to -4608 and stop.
  engine.runFrames(20, 0.02);
  EXPECT_FLOAT_EQ(view.localPosition().x, -3 * 1536.0f);
  EXPECT_FALSE(map->popupNode->gameObject()->activeSelf());
}

}  // namespace
