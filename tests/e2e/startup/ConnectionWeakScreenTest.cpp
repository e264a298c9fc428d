// The weak-connection indicator as the player sees it: the client's own indicator, made at
// start-up, drawn by the headless software renderer over the home screen with the generated
// content's frames, and gone again when hidden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/effects/ConnectionWeakAnimation.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/services/GameServerClient.h"
#include "game/services/InitScene.h"

namespace qv::e2e {
namespace {

// Share of sampled pixels in a band of the image (fractions of width and height from the top
// left) that differ clearly between two frames.
double changedIn(const PixelImage& a, const PixelImage& b, double left, double top, double right,
                 double bottom) {
  int differ = 0, total = 0;
  for (int y = int(top * a.height()); y < int(bottom * a.height()); y += 2)
    for (int x = int(left * a.width()); x < int(right * a.width()); x += 2) {
      auto p = a.at(x, y), q = b.at(x, y);
      differ += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
      ++total;
    }
  return total ? double(differ) / total : 0;
}

class ConnectionWeakScreen : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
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
  PixelImage shot() {
    PixelImage image;
    std::string error;
    EXPECT_TRUE(app_->capture(image, &error)) << error;
    if (const char* dir = std::getenv("QV_SHOTS_DIR"))
      image.savePng(std::string(dir) + "/connection-weak-" + std::to_string(shots_++) + ".png");
    return image;
  }

  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
  int shots_ = 0;
};

TEST_F(ConnectionWeakScreen, ShowsAtTheTopOfTheHomeScreenWithItsFramesAndGoesAway) {
  InitScene::Settings settings;
  settings.urlPath = url();
  auto& scenes = app_->engine().scenes();
  InitScene::Register(scenes, settings);
  HomeScene::Register(scenes);
  scenes.loadScene("InitScene");
  ASSERT_TRUE(runUntil([] { return HomeController::Instance() != nullptr; }, 120));
  runUntil([] { return false; }, 1.0);  // the home screen settles
  GameServerClient* client = GameServerClient::Instance();
  ASSERT_TRUE(client->transformConnectionWeak);
  GameObject* indicator = client->transformConnectionWeak.get();
  auto* animation = indicator->getComponent<ConnectionWeakAnimation>();
  ASSERT_NE(animation, nullptr);
  const PixelImage before = shot();

  // What the ping does when a tick finds its ping unanswered.
  indicator->setActive(true);
  frame();
  ASSERT_TRUE(animation->image && animation->image->sprite) << "no frames from the content";
  EXPECT_EQ(animation->image->sprite->name, "10001");
  const PixelImage shown = shot();
  // A thin lightning strip at the top middle, clear of the counters' bar below it.
  EXPECT_GT(changedIn(before, shown, 0.42, 0.0, 0.58, 0.045), 0.05) << "not drawn at the top";
  EXPECT_LT(changedIn(before, shown, 0.0, 0.2, 1.0, 1.0), 0.02) << "the rest stays as it was";
  for (int i = 0; i < 5; ++i)
    frame();
  EXPECT_EQ(animation->image->sprite->name, "10002") << "the frames move on";

  indicator->setActive(false);
  frame();
  EXPECT_LT(changedIn(before, shot(), 0.42, 0.0, 0.58, 0.045), 0.01);
}

}  // namespace
}  // namespace qv::e2e
