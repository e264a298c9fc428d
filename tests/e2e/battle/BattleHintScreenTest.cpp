// The hint after idle as the player sees it: real frames of the headless software renderer, on
// the generated content (its glow pictures) against the real server. With QV_SHOTS_DIR set the
// frames are also written there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/BattleHint.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/board/HexaController.h"
#include "game/screens/HomeScene.h"
#include "game/services/GameSettings.h"
#include "game/services/InitScene.h"
#include "game/services/SceneController.h"
#include "game/services/UserInfo.h"

namespace qv::e2e {
namespace {

class BattleHintScreen : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    networkPause_ = std::chrono::microseconds(100);
    quietSeconds_ = 1.0;
    if (const char* dir = std::getenv("QV_SHOTS_DIR")) shots_ = dir;
    AppOptions options;
    options.headless = true;
    options.frames = -1;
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
  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }

  PixelImage shot(const std::string& name) {
    PixelImage image;
    std::string error;
    EXPECT_TRUE(app_->capture(image, &error)) << error;
    if (!shots_.empty()) image.savePng(shots_ + "/" + name + ".png");
    return image;
  }
  // The mean colour of a small square of the frame around a tile's centre.
  Color around(const PixelImage& image, const HexaController* tile) {
    const Vec3 w = tile->transform().position();
    const Vec2 s = app_->camera().worldToScreen({w.x, w.y});
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int dy = -12; dy <= 12; dy += 3)
      for (int dx = -12; dx <= 12; dx += 3) {
        const int x = int(s.x) + dx, y = image.height() - 1 - (int(s.y) + dy);
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
        const auto p = image.at(x, y);
        r += p.r;
        g += p.g;
        b += p.b;
        ++n;
      }
    return n ? Color(r / n, g / n, b / n, 1) : Color();
  }
  static float distance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
  std::string shots_;
};

TEST_F(BattleHintScreen, TheGlowTravelsOverTheHintedTilesInTheirColour) {
  Random::seedAll(77);
  InitScene::Settings settings;
  settings.urlPath = url();
  auto& scenes = app_->engine().scenes();
  InitScene::Register(scenes, settings);
  BattleScene::Register(scenes);
  HomeScene::Register(scenes);
  // Node 2: past the tutorial of node 1 (which never hints).
  SceneController::OpenAfterLogin = [] { return BattleScene::OpenNode(2); };
  scenes.loadScene("InitScene");
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_TRUE(m && quiet(m));
  GameObject* go = m->gameObject()->findChild("BattleHint");
  ASSERT_NE(go, nullptr);
  auto* hint = go->getComponent<BattleHint>();
  ASSERT_TRUE(m->GamePlayAtlas && m->GamePlayAtlas->getSprite(BattleHint::GlowSprite(1)))
      << "the content draws the glows";

  ASSERT_TRUE(runUntil([&] { return hint->Showing(); }, 10));
  const PixelImage before = shot("hint-before");
  ASSERT_GE(hint->Path().size(), 3u);
  // Mid-pulse: the third tile at its brightest, the first already dark again.
  const float third = BattleHint::kStepSeconds * 2 + BattleHint::kGlowSeconds / 2;
  ASSERT_TRUE(runUntil([&] { return hint->CycleTime() >= third; }, 2));
  EXPECT_GT(hint->GlowOf(2), 0.8f * BattleHint::kGlowAlpha);
  EXPECT_EQ(hint->GlowOf(0), 0.f);
  const PixelImage mid = shot("hint-mid-pulse");

  const rules::Link& path = hint->Path();
  HexaController* lit = m->at(path[2].x, path[2].y);
  HexaController* first = m->at(path[0].x, path[0].y);
  ASSERT_TRUE(lit && first);
  // The lit tile is washed in its glow; the first, dark again, looks as it did before.
  EXPECT_GT(distance(around(before, lit), around(mid, lit)), 30.f)
      << "the glow over the third tile";
  EXPECT_LT(distance(around(before, first), around(mid, first)), 6.f);
  // A tile of the board off the path is untouched.
  for (int x = 0; x < 9; ++x) {
    bool onPath = false;
    for (const auto& c : path)
      onPath = onPath || (c.x == x && c.y == 0);
    if (onPath || !m->at(x, 0)) continue;
    EXPECT_LT(distance(around(before, m->at(x, 0)), around(mid, m->at(x, 0))), 6.f) << x;
    break;
  }
}

// The settings' high-contrast palette: every tile of the board shows its "hc_" picture of the
// generated content (the same symbol on a flatter, far-apart colour), and so does the hint's glow.
TEST_F(BattleHintScreen, TheHighContrastPaletteDressesEveryTileAndTheGlow) {
  Random::seedAll(77);
  InitScene::Settings settings;
  settings.urlPath = url();
  auto& scenes = app_->engine().scenes();
  InitScene::Register(scenes, settings);
  BattleScene::Register(scenes);
  HomeScene::Register(scenes);
  // Chosen on the settings screen before the battle (kept in the user configuration that the
  // login brings; set here once it has come).
  SceneController::OpenAfterLogin = [] {
    GameSettings::SetHighContrast(true, false);
    return BattleScene::OpenNode(2);
  };
  scenes.loadScene("InitScene");
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_TRUE(m && quiet(m));
  ASSERT_TRUE(GameSettings::HighContrast());
  int tiles = 0;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 6; ++y) {
      const HexaController* tile = m->at(x, y);
      if (!tile || !tile->spriteImage || !tile->spriteImage->sprite) continue;
      ++tiles;
      EXPECT_EQ(tile->spriteImage->sprite, m->GamePlayAtlas->getSprite("hc_" + tile->ImageName()))
          << x << "," << y << " " << tile->ImageName();
    }
  EXPECT_GT(tiles, 40);
  EXPECT_EQ(BattleHint::GlowSprite(3), "hc_hint_3");
  for (int colour = 1; colour <= 8; ++colour)
    EXPECT_TRUE(m->GamePlayAtlas->getSprite(BattleHint::GlowSprite(colour))) << colour;
  auto* hint = m->gameObject()->findChild("BattleHint")->getComponent<BattleHint>();
  ASSERT_TRUE(runUntil([&] { return hint->Showing() && hint->GlowOf(0) > 0.5f; }, 10));
  shot("high-contrast-hint");
  UserInfo::UserConfig.reset();
}

}  // namespace
}  // namespace qv::e2e
