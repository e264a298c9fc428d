// A battle opened the way `--battle N` opens it: the real start-up against the real server
// serving the generated content, the battle scene from the generated description, figures from
// the generated templates, a whole battle played, the rewards popup, and home.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BossController.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/PetController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/battle/TargetPoint.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"
#include "game/shared/GameStatic.h"

namespace qv::e2e {
namespace {

class BattleContent : public GeneratedContentTest {
 protected:
  void SetUp() override {
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    Camera::setMain(&camera_);
    GameComponents::SetContent(&library_, &renderer_);
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
  }
  void releaseClient() override { Camera::setMain(nullptr); }

  // The client as the app starts it with --battle node.
  void startClient(int32_t node) {
    engine_.makeCurrent();
    InitScene::Settings settings;
    settings.urlPath = url();
    InitScene::Register(engine_.scenes(), settings);
    BattleScene::Register(engine_.scenes());
    SceneController::OpenAfterLogin = [node] { return BattleScene::OpenNode(node); };
    engine_.scenes().loadScene("InitScene");
  }
  std::string sceneName() { return engine_.scenes().activeScene().name(); }
  // Frames of 1/60 s.
  void frame() override { engine_.runFrame(1.0 / 60); }
  double now() override { return engine_.clock().time(); }

  Engine engine_;
  NullRenderer renderer_;
  AssetLibrary library_;
  Camera camera_{540, 960};
};

TEST_F(BattleContent, FirstNodeFromStartUpToThePopupAndHome) {
  Random::seedAll(77);
  LogCapture log;
  startClient(1);
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120))
      << "start-up ended in "
      << MainGameController::StageName(MainGameController::Instance()->stage()) << ", scene "
      << sceneName();
  EXPECT_FALSE(log.contains("battle scene made in code"));
  EXPECT_FALSE(log.contains("no figure template"));
  auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_NE(m, nullptr);
  // The manager sets the battle up on the scene's first frame.
  ASSERT_TRUE(runUntil([&] { return !m->ListMyHero.empty(); }, 5));
  EXPECT_EQ(m->CurrentNodeCampaign(), 1);
  EXPECT_EQ(m->MoveLimit(), MainGameController::Instance()->TurnOfGame);
  ASSERT_TRUE(m->GamePlayAtlas);

  // The party and the boss come from their generated templates, with skeletons and skins.
  ASSERT_EQ(m->ListMyHero.size(), 5u);
  for (const auto& ref : m->ListMyHero) {
    auto* pet = dynamic_cast<PetController*>(ref.get());
    ASSERT_NE(pet, nullptr);
    ASSERT_TRUE(pet->skeletonAnimation && pet->skeletonAnimation->valid());
    EXPECT_EQ(pet->skeletonAnimation->skeleton().skinName(), "lvl1");
  }
  ASSERT_EQ(m->ListEnemyHero.size(), 1u);
  auto* boss = dynamic_cast<BossController*>(m->ListEnemyHero[0].get());
  ASSERT_NE(boss, nullptr);
  ASSERT_TRUE(boss->skeletonAnimation && boss->skeletonAnimation->valid());
  TargetPoint* gauge = boss->targetPoint;
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(gauge->txtAngryPoint, nullptr);
  ASSERT_NE(gauge->healthBar, nullptr);
  ASSERT_TRUE(gauge->healthBar->sprite);

  // The boss walks in from the right edge to the middle.
  const float startX = boss->transform().position().x;
  ASSERT_TRUE(quiet(m));
  EXPECT_GT(startX, 1.0f);
  EXPECT_NEAR(boss->transform().position().x, 0.0f, 1e-3f);
  ASSERT_EQ(m->stepTutorial, 1);

  // The tutorial's two paths, then the longest link until the boss falls.
  for (int move = 0; move < 12 && !m->isEndGame; ++move) {
    const GameManagerBot::Link link = tutorialOrLongestLink(*m);
    ASSERT_TRUE(GameManagerBot::PlayLink(*m, link, [&] { engine_.runFrame(1.0 / 30); }));
    ASSERT_TRUE(quiet(m));
  }
  ASSERT_TRUE(m->isEndGame);
  EXPECT_EQ(gauge->GetHp(), 0);
  EXPECT_TRUE(log.contains("UpdateAfterWinBoss is_win True"));
  ASSERT_TRUE(
      runUntil([&] { return m->popUp && m->popUp->gameObject()->activeInHierarchy(); }, 15));
  EXPECT_TRUE(m->popUp->IsWin());
  ASSERT_TRUE(runUntil([&] { return m->popUp->Finished(); }, 15));
  EXPECT_EQ(UserInfo::Node, 2) << "the server opened the next node";

  // "Next" goes home.
  ASSERT_NE(m->popUp->btnOkay, nullptr);
  m->popUp->onNextMission();
  ASSERT_TRUE(runUntil([&] { return sceneName() == "HomeScene"; }, 30));
  // The battle went with its scene: nothing of it is left to answer for the next one.
  engine_.runFrame(1.0 / 60);
  EXPECT_EQ(GameObject::findObjectOfType<GameManager>(true), nullptr);
  EXPECT_EQ(GameObject::findObjectOfType<PopUpEndGame>(true), nullptr);

  // A second battle in the same run keeps a full board move after move.
  ASSERT_TRUE(BattleScene::OpenNode(2));
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 30));
  auto* second = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(runUntil([&] { return !second->ListMyHero.empty(); }, 5));
  ASSERT_TRUE(quiet(second));
  EXPECT_FALSE(second->isEndGame) << "a fresh battle, not the one that ended";
  EXPECT_EQ(second->CurrentNodeCampaign(), 2);
  for (int move = 0; move < 15 && !second->isEndGame; ++move) {
    for (int c = 0; c < GameStatic::GridSizeX; ++c)
      for (int r = 0; r < second->maxY(c); ++r)
        ASSERT_NE(second->at(c, r), nullptr) << "move " << move << " cell " << c << "," << r;
    ASSERT_TRUE(GameManagerBot::PlayLink(*second, GameManagerBot::LongestLink(*second),
                                         [&] { engine_.runFrame(1.0 / 30); }));
    ASSERT_TRUE(quiet(second));
  }
}

// A three-boss node: the first boss walks in alone, the next walks in when it falls.
TEST_F(BattleContent, NextBossWalksInWhenTheFirstFalls) {
  Random::seedAll(5);
  startClient(2);
  ASSERT_TRUE(runUntil([&] { return sceneName() == "CampaignScene"; }, 120));
  auto* m = dynamic_cast<GameManager*>(GameLogicBasic::Instance());
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(runUntil([&] { return !m->ListEnemyHero.empty(); }, 5));
  ASSERT_EQ(m->ListEnemyHero.size(), 3u);
  EXPECT_TRUE(m->ListEnemyHero[0]->gameObject()->activeSelf());
  EXPECT_FALSE(m->ListEnemyHero[1]->gameObject()->activeSelf());
  ASSERT_TRUE(quiet(m));
  for (int move = 0; move < 30 && m->GetIndexBoss() == 1 && !m->isEndGame; ++move) {
    for (int c = 0; c < GameStatic::GridSizeX; ++c)
      for (int r = 0; r < m->maxY(c); ++r)
        ASSERT_NE(m->at(c, r), nullptr) << "move " << move << " cell " << c << "," << r;
    ASSERT_TRUE(GameManagerBot::PlayLink(*m, GameManagerBot::LongestLink(*m),
                                         [&] { engine_.runFrame(1.0 / 30); }));
    ASSERT_TRUE(quiet(m));
  }
  ASSERT_EQ(m->GetIndexBoss(), 2) << "the first boss never fell";
  // Every cell of the board holds a tile whenever the player may move.
  for (int c = 0; c < GameStatic::GridSizeX; ++c)
    for (int r = 0; r < m->maxY(c); ++r)
      EXPECT_NE(m->at(c, r), nullptr) << c << "," << r;
  EXPECT_FALSE(m->ListEnemyHero[0]->gameObject()->activeSelf());
  auto* second = m->ListEnemyHero[1].get();
  EXPECT_TRUE(second->gameObject()->activeSelf());
  EXPECT_NEAR(second->transform().position().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace qv::e2e
