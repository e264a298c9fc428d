// Cost of one home-screen frame built from the generated content, drawn by the software
// renderer off screen: the campaign map (pages, nodes, the animated present boss), the map
// with the node popup open (and its event mask alone), and the roster tab, at a phone and a
// tall phone size.
//
//   bench_home [--content DIR] [--frames N]
//
// Without --content the content is generated into a temporary folder first. Prints
// milliseconds per frame and frames per second; never fails on time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <memory>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/AppRunner.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/screens/CampaignController.h"
#include "game/screens/HomeArt.h"
#include "game/screens/HomeController.h"
#include "game/screens/HomeScene.h"
#include "game/services/MainGameController.h"
#include "game/services/MaskHandleEvent.h"
#include "game/services/ResourceLoader.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tools/content/ContentGenerator.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json readJson(const fs::path& path) {
  auto bytes = qv::readFileBytes(path.string());
  if (!bytes) return nlohmann::json();
  return nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
}

void loadData(const fs::path& content) {
  GameUtilities::ParseToConfigMap(readJson(content / "configs/mapconfig"));
  GameUtilities::ParseToConfigBoss(readJson(content / "configs/bossconfig"));
  GameUtilities::ParseToConfigMonster(readJson(content / "configs/monsterconfig"));
  GameUtilities::ParseToConfigSkill(readJson(content / "configs/skillconfig"));
  GameStatic::GameConfig = readJson(content / "configs/gameconfig")["game_data"];
  ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>((content / "resources").string()));
  UserInfo::Node = 5;
  UserInfo::Gold = 1234;
  UserInfo::Power = 40;
  UserInfo::MaxPower = 100;
  UserInfo::ExpStorage = 30;
  UserInfo::ListMonster.emplace();
  for (int id = 1; id <= 6; ++id)
    (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
}

// Milliseconds per frame of the home screen in one state.
double measure(const fs::path& content, int width, int height, int frames,
               const std::function<void()>& state) {
  GameStatic::ScaleRatio = 0;
  GameStatic::MapCampaignRecentPage = 0;
  GameStatic::FirstInitCampaign = false;
  qv::AppOptions o;
  o.headless = true;
  o.width = width;
  o.height = height;
  qv::AppRunner app(o);
  if (!app.init()) return -1;
  HomeArt::Reset();
  HomeArt::SetRenderer(&app.renderer());
  const std::string root =
      (content / ("AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/")).string();
  app.engine().scenes().registerScene("HomeBench", [root, &app](qv::Scene& scene) {
    auto* go = qv::GameObject::create("MainGameController");
    go->setActive(false);  // the bundle registry only, without the loading sequence
    auto* main = go->addComponent<MainGameController>();
    for (const std::string& name : qv::content::ContentGenerator::bundleNames()) {
      if (auto bundle = qv::ContentBundle::fromFile(root + name))
        main->AddAssetBundle(name, *bundle);
    }
    main->MainAssetBundle = main->GetAssetBundleByKey("main");
    HomeScene::Build(scene, HomeScene::Settings{&app.renderer(), nullptr});
  });
  app.engine().scenes().loadScene("HomeBench");
  for (int i = 0; i < 10; ++i)
    app.runFrame();
  if (state) state();
  for (int i = 0; i < 30; ++i)
    app.runFrame();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i)
    app.runFrame();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  HomeArt::Reset();
  return ms / frames;
}

}  // namespace

int main(int argc, char** argv) {
  std::string contentDir;
  int frames = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) {
      contentDir = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_home [--content DIR] [--frames N]\n");
      return 2;
    }
  }
  qv::Log::setMinLevel(qv::LogLevel::Warning);
  fs::path content = contentDir;
  fs::path temporary;
  if (content.empty()) {
    temporary = fs::temp_directory_path() / ("qv-bench-home-" + std::to_string(::getpid()));
    qv::content::ContentOptions options;
    options.out = temporary.string();
    if (auto s = qv::content::ContentGenerator(options).run(); !s) {
      std::fprintf(stderr, "bench_home: content: %s\n", s.error().c_str());
      return 1;
    }
    content = temporary;
  }
  loadData(content);

  struct State {
    const char* name;
    std::function<void()> enter;
  };
  const State states[] = {
      {"map", {}},
      {"map + popup", [] { CampaignController::Instance()->OnClickNode(5); }},
      {"roster", [] { HomeController::Instance()->OnShowMonsters(); }},
      // The popup's event mask alone: a translucent quad over the whole screen.
      {"map + mask", [] { HomeController::Instance()->MaskHandleEvent->ShowMask(nullptr); }},
  };
  struct Size {
    int w, h;
  };
  std::printf("home screen, %d frames each, software renderer off screen\n", frames);
  for (Size size : {Size{540, 960}, Size{1080, 2340}}) {
    for (const State& state : states) {
      const double ms = measure(content, size.w, size.h, frames, state.enter);
      std::printf("%4dx%-4d %-12s %7.2f ms/frame %7.1f frames/s\n", size.w, size.h, state.name, ms,
                  ms > 0 ? 1000.0 / ms : 0.0);
    }
  }
  if (!temporary.empty()) {
    std::error_code ec;
    fs::remove_all(temporary, ec);
  }
  return 0;
}
