// A kept battle continued the way a player does it: the game on the generated content against
// the real server, a move played, the app gone (its objects and state dropped, the data folder
// kept), started again; the home screen's offer is pressed and the battle scene opens on the
// rebuilt battle.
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
#include "engine/platform/Platform.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleResume.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/screens/HomeScene.h"
#include "game/services/InitScene.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"

namespace qv::e2e {
namespace {

class BattleResumeScreen : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    networkPause_ = std::chrono::microseconds(100);
    quietSeconds_ = 1.0;
    platform_ = std::make_unique<Platform>(device_.path.string());
  }
  void releaseClient() override {
    library_ = AssetLibrary();
    app_.reset();
  }
  void TearDown() override {
    GeneratedContentTest::TearDown();
    BattleResume::Pending.reset();
    platform_.reset();
  }
  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }

  // A run of the app: its engine, its scenes, started at the start scene.
  void startApp() {
    AppOptions options;
    options.headless = true;
    options.frames = -1;
    app_ = std::make_unique<AppRunner>(options);
    std::string error;
    ASSERT_TRUE(app_->init(&error)) << error;
    GameComponents::SetContent(&library_, &app_->renderer());
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = app_->engine().scenes();
    InitScene::Register(scenes, settings);
    BattleScene::Register(scenes);
    HomeScene::Register(scenes);
    scenes.loadScene("InitScene");
  }
  GameManager* battle() { return dynamic_cast<GameManager*>(GameLogicBasic::Instance()); }

  TempFolder device_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
};

TEST_F(BattleResumeScreen, TheHomeScreensOfferOpensTheBattleWhereItStood) {
  Random::seedAll(91);
  // A player at node 2 opens its battle and plays one move.
  server::test::TestServer* srv = &server;
  SceneController::OpenAfterLogin = [srv] {
    srv->sql("UPDATE users SET node = 2");
    UserInfo::Node = 2;
    return BattleScene::OpenNode(2);
  };
  startApp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  GameManager* m = battle();
  ASSERT_TRUE(m && quiet(m));
  ASSERT_NE(m->RulesBattle(), nullptr);
  const std::int64_t power = server.sqlInt("SELECT power FROM users");
  ASSERT_TRUE(GameManagerBot::PlayLink(*m, GameManagerBot::LongestLink(*m), [&] { frame(); }));
  ASSERT_TRUE(quiet(m));
  ASSERT_EQ(m->RulesBattle()->journal().size(), 1u);
  const std::uint64_t hash = m->RulesBattle()->stateHash();
  const rules::Board board = m->RulesBattle()->board();

  // The app goes away; only its data folder stays.
  releaseClient();
  resetGameState();
  BattleResume::Offered = false;

  // Started again: home offers the battle; its button opens it as it stood.
  startApp();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(runUntil(
      [&] {
        PopUpController* p = PopUpController::Instance();
        return sceneName() == "HomeScene" && p && !p->CanAction();
      },
      120));
  PopUpController* popups = PopUpController::Instance();
  EXPECT_EQ(popups->PopUpAlert->textTitle->text(), BattleResume::kOfferTitle);
  EXPECT_EQ(popups->PopUpAlert->textInfo->text(), "Continue the battle of node 2 after 1 move?");
  ASSERT_TRUE(popups->PopUpAlert->callBackClose);
  auto press = popups->PopUpAlert->callBackClose;
  press();
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  m = battle();
  ASSERT_TRUE(m && quiet(m));
  ASSERT_NE(m->RulesBattle(), nullptr);
  EXPECT_EQ(m->RulesBattle()->journal().size(), 1u);
  EXPECT_EQ(m->RulesBattle()->stateHash(), hash);
  EXPECT_EQ(m->snapshot(), board);
  EXPECT_EQ(m->BoardMismatches(), 0);
  EXPECT_EQ(server.sqlInt("SELECT power FROM users"), power) << "no second power payment";
}

}  // namespace
}  // namespace qv::e2e
