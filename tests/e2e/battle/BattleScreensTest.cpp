// The battle as the player sees it: real frames from the headless software renderer at the
// start, while a link is drawn, during the boss's turn and with the rewards popup, on the
// generated content against the real server. With QV_SHOTS_DIR set the frames are also written
// there as PNG files (QV_SHOTS_SIZE=WxH picks another window size) for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/app/InputEvent.h"
#include "engine/app/InputQueue.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Button.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/HeroController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/battle/SpineKeyAnimation.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MainViewController.h"
#include "game/screens/MonsterIcon.h"
#include "game/screens/MonstersController.h"
#include "game/services/InitScene.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/shared/GameStatic.h"
#include "tools/content/ContentGenerator.h"

namespace qv::e2e {
namespace {

// Share of pixels that differ clearly between two frames of the same size.
double changed(const PixelImage& a, const PixelImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1.0;
  int differ = 0, total = 0;
  for (int y = 0; y < a.height(); y += 4)
    for (int x = 0; x < a.width(); x += 4) {
      auto p = a.at(x, y), q = b.at(x, y);
      differ += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
      ++total;
    }
  return double(differ) / total;
}

// Share of pixels in a band of rows (fractions of the height) that are not near-black.
double drawn(const PixelImage& image, double top, double bottom) {
  int lit = 0, total = 0;
  for (int y = int(top * image.height()); y < int(bottom * image.height()); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      auto p = image.at(x, y);
      lit += p.r + p.g + p.b > 60;
      ++total;
    }
  return total ? double(lit) / total : 0;
}

class BattleScreens : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    // The headless app polls the network more often and takes a shorter quiet spell.
    networkPause_ = std::chrono::microseconds(100);
    quietSeconds_ = 1.5;
    if (const char* dir = std::getenv("QV_SHOTS_DIR")) shots_ = dir;
    AppOptions options;
    options.headless = true;
    options.frames = -1;
    if (const char* size = std::getenv("QV_SHOTS_SIZE"))
      std::sscanf(size, "%dx%d", &options.width, &options.height);
    windowSize(options.width, options.height);
    app_ = std::make_unique<AppRunner>(options);
    std::string error;
    ASSERT_TRUE(app_->init(&error)) << error;
    GameComponents::SetContent(&library_, &app_->renderer());
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
  }
  void releaseClient() override {
    library_ = AssetLibrary();
    app_.reset();
  }

  // Tests that need one window size say so here.
  virtual void windowSize(int& /*width*/, int& /*height*/) {}

  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }
  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
  // From start-up into the first node's battle, settled and ready for the first move.
  GameManager* openFirstNode() {
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = app_->engine().scenes();
    InitScene::Register(scenes, settings);
    BattleScene::Register(scenes);
    HomeScene::Register(scenes);
    SceneController::OpenAfterLogin = [] { return BattleScene::OpenNode(1); };
    scenes.loadScene("InitScene");
    if (!runUntil([&] { return sceneName() == "CampaignScene"; }, 120)) return nullptr;
    auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
    return m && quiet(m) ? m : nullptr;
  }
  // Plays the tutorial's paths, then the longest link, until the battle ends.
  bool playOut(GameManager* m) {
    for (int move = 0; move < 12 && !m->isEndGame; ++move) {
      const GameManagerBot::Link link = tutorialOrLongestLink(*m);
      size_t step = 0;
      if (!GameManagerBot::PlayLink(*m, link, [&] {
            pointAt(*m, link[std::min(step++, link.size() - 1)]);
            app_->runFrame();
          }))
        return false;
      if (!quiet(m)) return false;
    }
    return m->isEndGame;
  }
  // The pointer stands where the finger is: on the cell just linked.
  static void pointAt(GameManager& m, std::pair<int32_t, int32_t> cell) {
    m.SetPointerWorld(m.gridHexaPosition[size_t(cell.first)][size_t(cell.second)]);
  }
  PixelImage shot(const std::string& name) {
    PixelImage image;
    std::string error;
    EXPECT_TRUE(app_->capture(image, &error)) << error;
    if (!shots_.empty()) {
      const std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
      image.savePng(shots_ + "/battle-" + size + "-" + name + ".png");
    }
    return image;
  }

  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
  std::string shots_;
};

TEST_F(BattleScreens, StartLinkBossTurnAndPopupAreDrawn) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  PixelImage start = shot("1-start");
  EXPECT_GT(drawn(start, 0.05, 0.45), 0.8) << "backdrop, boss and party";
  EXPECT_GT(drawn(start, 0.55, 0.9), 0.5) << "the board";

  // The tutorial's first path, held before the release.
  const auto& cells = GameManager::TutorialCells(1);
  PixelImage dragging;
  int steps = 0;
  ASSERT_TRUE(GameManagerBot::PlayLink(*m, {cells.begin(), cells.end()}, [&] {
    pointAt(*m, cells[size_t(steps)]);
    app_->runFrame();
    if (++steps == int(cells.size())) dragging = shot("2-link");
  }));
  ASSERT_FALSE(dragging.empty());
  EXPECT_GT(changed(start, dragging), 0.01) << "the link and the preview show";

  // The boss answers the move: its attack, with its bullet on the way.
  auto* boss = dynamic_cast<HeroController*>(m->ListEnemyHero[0].get());
  ASSERT_TRUE(boss && boss->skeletonAnimation);
  ASSERT_TRUE(runUntil(
      [&] { return boss->skeletonAnimation->currentAnimationName() == SpineKeyAnimation::ATTACK; },
      10));
  for (int i = 0; i < 12; ++i)
    app_->runFrame();
  PixelImage bossTurn = shot("3-boss-turn");
  EXPECT_GT(changed(dragging, bossTurn), 0.01);
  ASSERT_TRUE(quiet(m));

  ASSERT_TRUE(playOut(m));
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  // Its buttons come up a moment after the last count.
  ASSERT_TRUE(runUntil([&] { return m->popUp->btnOkay->gameObject()->activeSelf(); }, 2));
  for (int i = 0; i < 20; ++i)
    app_->runFrame();
  PixelImage popup = shot("4-popup");
  EXPECT_GT(changed(start, popup), 0.2) << "the popup covers the battle";
}

// Share of pixels in a screen rectangle (screen pixels, y up) that are the upgrade button's
// orange.
double orange(const PixelImage& image, Rect area) {
  int hit = 0, total = 0;
  for (int y = int(area.y); y < int(area.y + area.h); y += 2)
    for (int x = int(area.x); x < int(area.x + area.w); x += 2) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      auto p = image.at(x, image.height() - 1 - y);
      hit += p.r > 200 && p.g > 80 && p.g < 200 && p.b < 100;
      ++total;
    }
  return total ? double(hit) / total : 0;
}

class BattleScreensSized : public BattleScreens,
                           public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void windowSize(int& width, int& height) override {
    width = GetParam().first;
    height = GetParam().second;
  }
};

// A monster with enough experience for its next level gets the upgrade shortcut under it on
// the rewards popup; the others get none. A press on it opens the roster on that monster.
TEST_P(BattleScreensSized, UpgradeShortcutIsDrawnAndAPressOpensTheRosterOnItsMonster) {
  Random::seedAll(77);
  GameManager* m = openFirstNode();
  ASSERT_NE(m, nullptr);
  ASSERT_GE(m->ListMyHero.size(), 2u);
  auto* chosen = dynamic_cast<HeroController*>(m->ListMyHero[1].get());
  ASSERT_NE(chosen, nullptr);
  const int32_t id = chosen->GetHeroId();
  // Far past the next level's requirement; the battle's answer brings it to the client.
  server.sql("UPDATE monsters SET exp = 5000 WHERE monster_id = " + std::to_string(id));
  ASSERT_TRUE(playOut(m));
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  PopUpEndGame* popup = m->popUp;
  ASSERT_TRUE(runUntil([&] { return popup->btnOkay->gameObject()->activeSelf(); }, 2));
  for (int i = 0; i < 20; ++i)
    app_->runFrame();

  const auto& gains = popup->hashMonsterInfo;
  ASSERT_EQ(popup->RowButtons().size(), gains.size());
  size_t row = gains.size();
  for (size_t i = 0; i < gains.size(); ++i)
    if (gains[i].first == id) row = i;
  ASSERT_LT(row, gains.size()) << "the party's monster is in the row";
  for (size_t i = 0; i < gains.size(); ++i)
    EXPECT_EQ(popup->RowButtons()[i]->activeSelf(), i == row) << "row " << i;

  // Where the button is on the screen, from its collider's box.
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  auto area = [&](size_t i) {
    GameObject* button = nullptr;
    for (Transform* c : popup->RowButtons()[i]->transform().children())
      if (c->gameObject()->name() == "Button") button = c->gameObject();
    EXPECT_NE(button, nullptr);
    auto* box = button ? button->getComponent<BoxCollider2D>() : nullptr;
    EXPECT_NE(box, nullptr);
    if (!box) return Rect{};
    const Vec3 centre = button->transform().position();
    const Vec3 scale = button->transform().lossyScale();
    const Vec2 half{box->size().x * scale.x / 2, box->size().y * scale.y / 2};
    const Vec2 low = camera->worldToScreen({centre.x - half.x, centre.y - half.y});
    const Vec2 high = camera->worldToScreen({centre.x + half.x, centre.y + half.y});
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
  };
  const Rect shown = area(row);
  const Rect hidden = area(row == 0 ? 1 : 0);
  // Large enough to press at this size: a finger's width on the small screen.
  EXPECT_GT(shown.w, 0.12f * float(app_->renderer().outputWidth()));
  PixelImage popupShot = shot("5-upgrade");
  EXPECT_GT(orange(popupShot, shown), 0.15) << "the button's art is drawn where it is";
  EXPECT_LT(orange(popupShot, hidden), 0.02) << "a monster that cannot upgrade shows none";

  // A real press and release on it, through the event system.
  LogCapture log;
  const Vec2 at{shown.x + shown.w / 2, shown.y + shown.h / 2};
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerDown, at));
  app_->runFrame();
  InputQueue::main().push(InputEvent::pointer(InputEventType::PointerUp, at));
  app_->runFrame();
  EXPECT_TRUE(log.contains("handleButtonUpgradeClick " + std::to_string(id)));
  ASSERT_TRUE(runUntil([&] { return sceneName() == "HomeScene"; }, 30));
  ASSERT_TRUE(
      runUntil([&] { return HomeController::Instance() && MainViewController::Instance(); }, 10));
  MonstersController* roster = MainViewController::Instance()->monstersController;
  ASSERT_NE(roster, nullptr);
  ASSERT_TRUE(runUntil([&] { return roster->isDataReady && roster->currentMonsterIcon; }, 10))
      << "ready " << roster->isDataReady << " focused " << roster->focusedMonsterId << " tab "
      << HomeController::Instance()->currentTab << " icons " << roster->monsterIcons.size();
  EXPECT_EQ(HomeController::Instance()->currentTab, HomeController::kTabMonsters);
  EXPECT_EQ(roster->focusedMonsterId, id);
  EXPECT_EQ(roster->currentMonsterIcon->MonsterId, id);
}

INSTANTIATE_TEST_SUITE_P(Phones, BattleScreensSized,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 2340)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace qv::e2e
