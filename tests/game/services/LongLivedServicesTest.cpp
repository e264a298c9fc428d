/*
 * Plays the start of the game as a series of scene loads and checks that the long-lived
 * controllers are made once and still work afterwards. The start scene's builder creates them, and
 * loading it twice must not double them. The alert and the analytics file are then used from a
 * later scene to show that the surviving objects are live.
 */
#include "game/services/LongLivedServices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/shared/GameConstant.h"
#include "tests/engine/assets/TempDir.h"

namespace {

TEST(LongLivedServicesTest, StartSceneMakesEachControllerOnceAndTheyOutliveIt) {
  // Analytics state is static, so a service left by an earlier test is dropped before this
  // platform's folder is set up.
  AnalyticsController::Shutdown();
  qvtest::TempDir dir;
  qv::Platform platform(dir / "device");
  qv::Engine engine;
  for (const char* name : {"InitScene", "EmptyScene", "HomeScene"})
    engine.scenes().registerScene(name, [name](qv::Scene&) {
      if (std::string(name) == "InitScene") LongLivedServices::Create();
    });
  ASSERT_TRUE(engine.scenes().loadScene("InitScene").ok);
  ASSERT_TRUE(engine.scenes().loadScene("InitScene").ok);
  ASSERT_TRUE(engine.scenes().loadScene("HomeScene").ok);
  engine.runFrames(3, 0.1);

  EXPECT_EQ(qv::GameObject::findObjectsOfType<SceneController>(true).size(), 1u);
  EXPECT_EQ(qv::GameObject::findObjectsOfType<PopUpController>(true).size(), 1u);
  EXPECT_EQ(qv::GameObject::findObjectsOfType<AdvertisingController>(true).size(), 1u);
  EXPECT_EQ(qv::GameObject::findObjectsOfType<AnalyticsController>(true).size(), 1u);
  EXPECT_EQ(qv::GameObject::findObjectsOfType<MainGameController>(true).size(), 1u);

  PopUpController::DataPopUp alert;
  alert.Info = "from the home scene";
  PopUpController::Instance()->ShowAlert(alert);
  EXPECT_FALSE(PopUpController::Instance()->CanAction());

  // Events sent before start-up ends are dropped, so the wait comes first. The login record then
  // takes the first line and this event the second.
  AnalyticsController::Sdk()->waitForStartup();
  AnalyticsController::LogEvent(GameConstant::UPGRADE_MONSTER_SUCCESS);
  std::ifstream in(std::filesystem::path(dir / "device") / qv::AnalyticsSdk::kFileName);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_NE(second.find("upgrade_monster_success"), std::string::npos) << second;
  AnalyticsController::Shutdown();
}

}  // namespace
