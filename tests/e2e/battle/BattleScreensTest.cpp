// The battle as the player sees it: real frames from the headless software renderer at the
// start, while a link is drawn, during the boss's turn and with the rewards popup, on the
// generated content against the real server. With QV_SHOTS_DIR set the frames are also written
// there as PNG files (QV_SHOTS_SIZE=WxH picks another window size) for looking at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Button.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/HeroController.h"
#include "game/battle/SpineKeyAnimation.h"
#include "game/screens/PopUpEndGame.h"
#include "game/services/GameComponents.h"
#include "game/services/InitScene.h"
#include "game/services/SceneController.h"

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

  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }
  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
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
  InitScene::Settings settings;
  settings.urlPath = url();
  auto& scenes = app_->engine().scenes();
  InitScene::Register(scenes, settings);
  BattleScene::Register(scenes);
  SceneController::OpenAfterLogin = [] { return BattleScene::OpenNode(1); };
  scenes.loadScene("InitScene");
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(quiet(m));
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

  for (int move = 0; move < 12 && !m->isEndGame; ++move) {
    const GameManagerBot::Link link = tutorialOrLongestLink(*m);
    size_t step = 0;
    ASSERT_TRUE(GameManagerBot::PlayLink(*m, link, [&] {
      pointAt(*m, link[std::min(step++, link.size() - 1)]);
      app_->runFrame();
    }));
    ASSERT_TRUE(quiet(m));
  }
  ASSERT_TRUE(m->isEndGame);
  ASSERT_TRUE(runUntil([&] { return m->popUp && m->popUp->Finished(); }, 20));
  // Its buttons come up a moment after the last count.
  ASSERT_TRUE(runUntil([&] { return m->popUp->btnOkay->gameObject()->activeSelf(); }, 2));
  for (int i = 0; i < 20; ++i)
    app_->runFrame();
  PixelImage popup = shot("4-popup");
  EXPECT_GT(changed(start, popup), 0.2) << "the popup covers the battle";
}

}  // namespace
}  // namespace qv::e2e
