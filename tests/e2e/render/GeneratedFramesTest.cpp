// The real screens on the generated content, drawn by the headless software renderer at a tall
// phone's size: every frame checked is drawn twice, once as the game draws it (quads collected,
// covered layers left out, rows drawn in bands on several threads, the blitter's shortcuts on)
// and once quad by quad as they come through the texel-by-texel loop, and the two pictures must
// be the same bytes. The battle is played by the bot for a few hundred frames so that links,
// particles, damage numbers and figures in motion are on screen; the home screen is checked on
// the map, with the node popup open and on the roster. Takes a few seconds: thousands of
// 1080 x 2340 frames drawn the slow way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/Result.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SoftwareBlitter.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tools/content/ContentGenerator.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 2340;

nlohmann::json readJson(const fs::path& path) {
  auto bytes = readFileBytes(path.string());
  if (!bytes) return nlohmann::json();
  return nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
}

class GeneratedFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = new TempFolder();
    content::ContentOptions options;
    options.out = content_->path.string();
    status_ = new Status(content::ContentGenerator(options).run());
  }
  static void TearDownTestSuite() {
    delete status_;
    delete content_;
  }

  void SetUp() override {
    ASSERT_TRUE(*status_) << status_->error();
    resetGameState();
    const fs::path dir = content_->path;
    GameUtilities::ParseToConfigMap(readJson(dir / "configs/mapconfig"));
    GameUtilities::ParseToConfigBoss(readJson(dir / "configs/bossconfig"));
    GameUtilities::ParseToConfigMonster(readJson(dir / "configs/monsterconfig"));
    GameUtilities::ParseToConfigSkill(readJson(dir / "configs/skillconfig"));
    GameStatic::GameConfig = readJson(dir / "configs/gameconfig")["game_data"];
    ResourceLoader::SetFolder(std::make_shared<ResourceFolder>((dir / "resources").string()));
    UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
    for (int32_t id = 1; id <= 6; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
    AppOptions o;
    o.headless = true;
    o.width = kWidth;
    o.height = kHeight;
    o.frames = -1;
    app_ = std::make_unique<AppRunner>(o);
    ASSERT_TRUE(app_->init());
    sdl_ = dynamic_cast<SdlRenderer*>(&app_->renderer());
    ASSERT_NE(sdl_, nullptr);
    ASSERT_TRUE(sdl_->collecting());
    sdl_->setDrawThreads(4);
  }
  void TearDown() override {
    TweenManager::global().clear();
    app_.reset();
    GameStatic::PrefabGameplays.reset();
  }

  void addBundles(MainGameController& main) {
    const fs::path root =
        content_->path / "AssetBundlesExport" / GameUtilities::GetPlatformAssetBundle();
    for (const std::string& name : content::ContentGenerator::bundleNames())
      if (auto bundle = ContentBundle::fromFile(root / name)) main.AddAssetBundle(name, *bundle);
  }

  // Runs a frame (drawn collected), then draws the same frame again quad by quad through the
  // texel-by-texel loop and compares.
  void frameChecked(const std::string& what) {
    ASSERT_TRUE(app_->runFrame());
    PixelImage collected, atOnce;
    ASSERT_TRUE(app_->capture(collected));
    sdl_->setCollecting(false);
    SoftwareBlitter::setShortcuts(false);
    app_->renderer().beginFrame(app_->clearColor);
    Canvas::setScreenSize(kWidth, kHeight);
    app_->pipeline().render(app_->renderer(), *Camera::main());
    const bool read = app_->capture(atOnce);
    SoftwareBlitter::setShortcuts(true);
    sdl_->setCollecting(true);
    ASSERT_TRUE(read);
    ++checked_;
    ASSERT_EQ(collected.width(), atOnce.width());
    if (std::memcmp(collected.data(), atOnce.data(), size_t(kWidth) * kHeight * 4) == 0) return;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (!(collected.at(x, y) == atOnce.at(x, y))) {
          const auto a = collected.at(x, y), b = atOnce.at(x, y);
          FAIL() << what << ", frame " << checked_ << ": pixel (" << x << ", " << y << ") is "
                 << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                 << " collected and " << int(b.r) << "," << int(b.g) << "," << int(b.b) << ","
                 << int(b.a) << " drawn at once";
        }
  }

  static TempFolder* content_;
  static Status* status_;
  std::unique_ptr<AppRunner> app_;
  SdlRenderer* sdl_ = nullptr;
  int checked_ = 0;
};

TempFolder* GeneratedFrames::content_ = nullptr;
Status* GeneratedFrames::status_ = nullptr;

TEST_F(GeneratedFrames, BattleFramesAreTheSameCollectedAndDrawnAtOnce) {
  constexpr int kNode = 2;
  auto info = GameUtilities::GetInfoNode(kNode);
  ASSERT_TRUE(info);
  UserInfo::Power = 1000;
  UserInfo::Node = kNode;
  app_->engine().scenes().registerScene("Battle", [](Scene&) {});
  app_->engine().scenes().loadScene("Battle");
  Random::seedAll(3);
  AssetLibrary library;
  GameComponents::SetContent(&library, &app_->renderer());
  GameComponents::RegisterGameComponents(ComponentRegistry::global(), library);
  GameStatic::PrefabGameplays.reset();
  auto* main = GameObject::create("MainGameController")->addComponent<MainGameController>();
  addBundles(*main);
  main->CurrentNodeCampaign = kNode;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  GameManager* m = BattleScene::Build(app_->engine().scenes().activeScene());
  ASSERT_NE(m, nullptr);
  int moves = 0;
  // The bot links as soon as the board lets it; each step of the link and a few frames after
  // it are checked (tiles lit, the link line, hits flying), and every tenth quiet frame.
  for (int frame = 0; frame < 400 && !HasFatalFailure() && !m->isEndGame; ++frame) {
    if (!GameManagerBot::Ready(*m) || frame % 10 != 0) {
      if (frame % 10 == 5)
        frameChecked("battle");
      else
        ASSERT_TRUE(app_->runFrame());
      continue;
    }
    GameManagerBot::Link link =
        m->stepTutorial != 0
            ? GameManagerBot::Link(GameManager::TutorialCells(m->stepTutorial).begin(),
                                   GameManager::TutorialCells(m->stepTutorial).end())
            : GameManagerBot::LongestLink(*m);
    if (link.empty()) break;
    size_t step = 0;
    if (GameManagerBot::PlayLink(*m, link, [&] {
          const auto [c, r] = link[std::min(step++, link.size() - 1)];
          m->SetPointerWorld(m->gridHexaPosition[size_t(c)][size_t(r)]);
          frameChecked("battle, linking");
        }))
      ++moves;
  }
  EXPECT_GE(moves, 2);
  EXPECT_GE(checked_, 40);
  GameComponents::SetContent(nullptr, nullptr);
}

TEST_F(GeneratedFrames, HomeFramesAreTheSameCollectedAndDrawnAtOnce) {
  UserInfo::Node = 5;
  UserInfo::Gold = 1234;
  UserInfo::Power = 40;
  UserInfo::MaxPower = 100;
  UserInfo::ExpStorage = 30;
  GameStatic::ScaleRatio = 0;
  GameStatic::MapCampaignRecentPage = 0;
  GameStatic::FirstInitCampaign = false;
  HomeArt::Reset();
  HomeArt::SetRenderer(&app_->renderer());
  app_->engine().scenes().registerScene("Home", [this](Scene& scene) {
    auto* go = GameObject::create("MainGameController");
    go->setActive(false);  // the bundle registry only, without the loading sequence
    auto* main = go->addComponent<MainGameController>();
    addBundles(*main);
    main->MainAssetBundle = main->GetAssetBundleByKey("main");
    HomeScene::Build(scene, HomeScene::Settings{&app_->renderer(), nullptr});
  });
  app_->engine().scenes().loadScene("Home");
  const std::pair<const char*, std::function<void()>> states[] = {
      {"map", [] {}},
      {"map and the node popup", [] { CampaignController::Instance()->OnClickNode(5); }},
      {"roster", [] { HomeController::Instance()->OnShowMonsters(); }},
  };
  for (const auto& [name, enter] : states) {
    enter();
    // The popup and the roster slide in: frames on the way and at rest.
    for (int i = 0; i < 40 && !HasFatalFailure(); ++i) {
      if (i % 4 == 0)
        frameChecked(name);
      else
        ASSERT_TRUE(app_->runFrame());
    }
  }
  EXPECT_GE(checked_, 30);
  HomeArt::Reset();
}

}  // namespace
}  // namespace qv::e2e
