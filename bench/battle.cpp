// Battle throughput and the client's frame time in a battle. Prints figures; never fails on time.
//
//   bench_battle [--content DIR] [--runs R] [--draw-threads N]
//
// With --content naming a folder written by quorvent-content (data, bundles and resources), the
// frame time is also measured on the generated battle scene and art at 540x960 and 1080x2340,
// held to a p99 of 2 ms and 4 ms; --draw-threads sets how many threads draw those frames (the
// software renderer's default otherwise; 1 draws on the frame loop's thread alone).
//
// (1) Whole battles (first board to the report) played by the longest-link bot through the
//     battle simulator, counted per second of this process's processor time on one core.
// (2) The frame time while the bot plays a battle in the client's frame loop: the headless
//     software renderer at 540x960, and the null back end (the logic of the frame alone).
// Without --content the game data is generated into a temporary folder first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/sample/SampleScene.h"
#include "engine/tween/TweenManager.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BossController.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PetController.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "tools/content/GameDataGenerator.h"
#include "tools/sim/SimBattle.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The four data files and the game rules, as the content generator writes them.
bool writeGameData(const fs::path& dir, std::string* error) {
  using qv::content::GameDataGenerator;
  std::error_code ec;
  fs::create_directories(dir / "configs", ec);
  const std::map<std::string, nlohmann::json> files = {
      {"mapconfig", GameDataGenerator::mapConfig()},
      {"bossconfig", GameDataGenerator::bossConfig()},
      {"monsterconfig", GameDataGenerator::monsterConfig()},
      {"skillconfig", GameDataGenerator::skillConfig()},
      {"gameconfig", nlohmann::json{{"game_data", GameDataGenerator::gameData()}}}};
  for (const auto& [name, j] : files) {
    std::ofstream out(dir / "configs" / name);
    out << j.dump();
    if (!out) {
      *error = "cannot write " + (dir / "configs" / name).string();
      return false;
    }
  }
  return true;
}

// Battles per second of processor time, node by node.
void throughput(int runs) {
  std::printf(
      "whole battles (first board to the report), longest-link bot, party level 1, one core\n");
  std::printf("  %5s %5s %6s %7s %12s %14s\n", "node", "runs", "win%", "moves", "cpu s/battle",
              "battles/cpu s");
  double totalCpu = 0;
  int totalRuns = 0, finished = 0;
  for (int node : {1, 2, 5, 9, 13}) {
    int wins = 0, turns = 0;
    const double t0 = cpuSeconds();
    for (int r = 0; r < runs; ++r) {
      SimOptions o;
      o.node = node;
      o.seed = uint64_t(100 + r);
      SimResult res = SimBattle::Run(o);
      wins += res.win;
      finished += res.finished;
      turns += res.turnsUsed;
    }
    const double cpu = cpuSeconds() - t0;
    totalCpu += cpu;
    totalRuns += runs;
    std::printf("  %5d %5d %5.0f%% %7.1f %12.4f %14.2f\n", node, runs, 100.0 * wins / runs,
                double(turns) / runs, cpu / runs, cpu > 0 ? runs / cpu : 0.0);
  }
  std::printf("  all: %d battles (%d reached the report) in %.2f cpu s: %.2f battles/cpu s\n",
              totalRuns, finished, totalCpu, totalCpu > 0 ? totalRuns / totalCpu : 0.0);
}

std::shared_ptr<qv::SpriteAtlas> standInAtlas(qv::Renderer& renderer) {
  auto sample = qv::SampleScene::makeAtlas(renderer);
  if (!sample) return nullptr;
  auto atlas = std::make_shared<qv::SpriteAtlas>("GamePlayAtlas", sample->page());
  auto alias = [&](const std::string& name, const char* from) {
    if (auto s = sample->getSprite(from)) {
      auto copy = std::make_shared<qv::Sprite>(*s);
      copy->name = name;
      atlas->add(copy);
    }
  };
  for (int b = 0; b < 10; ++b)
    for (const char* suffix : {"", "_1", "_2"})
      alias(std::to_string(b) + suffix, "hex");
  for (int n = 0; n < 10; ++n)
    alias("number" + std::to_string(n), "square");
  for (int s = 1; s <= 5; ++s)
    alias("fig/body" + std::to_string(s), "circle");
  return atlas;
}

struct FrameFigures {
  std::vector<double> ms;
  int moves = 0;
  bool ended = false;
  long long triangles = 0;  // summed over the frames, for the average drawn per frame
  int maxTriangles = 0;
  int drawThreads = 1;  // threads the software renderer drew with

  // Adds another run's frames to these.
  void add(const FrameFigures& f) {
    drawThreads = std::max(drawThreads, f.drawThreads);
    ms.insert(ms.end(), f.ms.begin(), f.ms.end());
    moves += f.moves;
    triangles += f.triangles;
    maxTriangles = std::max(maxTriangles, f.maxTriangles);
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Plays the battle with the bot in the app's frame loop, timing every frame, until the report
// goes out (or two minutes of game time).
void playFrames(qv::AppRunner& app, GameManager& battle, const bool& reported, FrameFigures& f) {
  GameManager* m = &battle;
  auto frame = [&] {
    const auto t0 = Clock::now();
    app.runFrame();
    f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    const auto& st = app.renderer().stats();
    const int tris = st.triangles + 2 * st.directQuads;
    f.triangles += tris;
    f.maxTriangles = std::max(f.maxTriangles, tris);
  };
  // Two minutes of game time at most; a few quiet frames between moves, as a player would.
  constexpr int kMaxFrames = 60 * 120;
  int quiet = 0;
  while (int(f.ms.size()) < kMaxFrames && !reported) {
    frame();
    if (m->isEndGame || !GameManagerBot::Ready(*m)) {
      quiet = 0;
      continue;
    }
    if (++quiet < 20) continue;
    quiet = 0;
    GameManagerBot::Link link;
    if (m->stepTutorial != 0) {
      const auto& cells = GameManager::TutorialCells(m->stepTutorial);
      link.assign(cells.begin(), cells.end());
    } else {
      link = GameManagerBot::LongestLink(*m);
    }
    if (link.empty()) break;
    // The pointer follows the link, as a finger would.
    size_t step = 0;
    if (GameManagerBot::PlayLink(*m, link, [&] {
          const auto [c, r] = link[std::min(step++, link.size() - 1)];
          m->SetPointerWorld(m->gridHexaPosition[size_t(c)][size_t(r)]);
          frame();
          frame();
        }))
      ++f.moves;
  }
}

// One battle in the client's frame loop, every frame timed; the bot plays as soon as the board
// lets it.
// A run of frames off screen: drawn by the software renderer, or logic only.
qv::AppOptions frameOptions(bool render, int width, int height) {
  qv::AppOptions opts;
  opts.headless = render;
  opts.nullRenderer = !render;
  opts.width = width;
  opts.height = height;
  opts.frames = -1;
  return opts;
}

bool opened(qv::AppRunner& app, std::string& error) {
  if (app.init(&error)) return true;
  std::printf("cannot open the renderer: %s\n", error.c_str());
  return false;
}

FrameFigures battleFrames(bool render, int node, uint64_t seed) {
  FrameFigures f;
  qv::AppRunner app(frameOptions(render, 540, 960));
  std::string error;
  if (!opened(app, error)) return f;
  app.engine().scenes().registerScene("Battle", [](qv::Scene&) {});
  app.engine().scenes().loadScene("Battle");
  auto info = GameUtilities::GetInfoNode(node);
  if (!info) return f;
  qv::Random::seedAll(seed);
  auto skeleton = qv::SkeletonData::loadFromJson(SimBattle::SkeletonJson(), &error);
  // Without the content's art bundles the battle draws stand-ins: the sample hexagon for every
  // tile image and word, a circle for each figure.
  auto atlas = render ? standInAtlas(app.renderer()) : nullptr;
  UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
  for (int32_t id = 1; id <= GameManager::kPartySize; ++id)
    (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
  UserInfo::Power = 1000;
  UserInfo::Node = node;
  auto* main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
  main->CurrentNodeCampaign = node;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  GameManager* m = GameManagerScene::Build();
  m->GamePlayAtlas = atlas;
  m->figureMaker = [skeleton, atlas](const std::string& name, int32_t, bool boss,
                                     qv::Transform* parent) -> HeroController* {
    qv::GameObject* go = qv::GameObject::create(name, parent);
    go->addComponent<qv::SortingGroup>();
    auto* anim =
        qv::GameObject::create("Spine", &go->transform())->addComponent<qv::SkeletonAnimation>();
    anim->atlas = atlas;
    anim->setSkeletonData(skeleton);
    HeroController* h = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                             : go->addComponent<PetController>();
    h->skeletonAnimation = anim;
    h->heroSortingGroup = go->getComponent<qv::SortingGroup>();
    h->sourceProject = &qv::GameObject::create("SourceProject", &go->transform())->transform();
    h->sourceProjectSkill =
        &qv::GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return h;
  };
  bool reported = false;
  m->onCommandSent = [&](const std::string& cmd, const qv::proto::Object&) {
    if (cmd == "UpdateAfterWinBoss") reported = true;
  };
  m->gameObject()->setActive(true);

  playFrames(app, *m, reported, f);
  f.ended = m->isEndGame;
  qv::TweenManager::global().clear();
  return f;
}

// The same battle on the generated content: the battle scene from its description, figures,
// tiles and effects from their templates, the real atlases and skeletons.
FrameFigures contentFrames(const fs::path& dir, int node, uint64_t seed, int width, int height,
                           int drawThreads) {
  FrameFigures f;
  qv::AppRunner app(frameOptions(true, width, height));
  std::string error;
  if (!opened(app, error)) return f;
  if (auto* sdl = dynamic_cast<qv::SdlRenderer*>(&app.renderer())) {
    if (drawThreads > 0) sdl->setDrawThreads(drawThreads);
    f.drawThreads = sdl->drawThreads();
  }
  auto info = GameUtilities::GetInfoNode(node);
  if (!info) return f;
  app.engine().scenes().registerScene("Battle", [](qv::Scene&) {});
  app.engine().scenes().loadScene("Battle");
  qv::Random::seedAll(seed);
  qv::AssetLibrary library;
  ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>((dir / "resources").string()));
  GameComponents::SetContent(&library, &app.renderer());
  GameComponents::RegisterGameComponents(qv::ComponentRegistry::global(), library);
  GameStatic::PrefabGameplays.reset();
  UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
  for (int32_t id = 1; id <= GameManager::kPartySize; ++id)
    (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 0, 1);
  UserInfo::Power = 1000;
  UserInfo::Node = node;
  auto* main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(
           dir / "AssetBundlesExport" / GameUtilities::GetPlatformAssetBundle(), ec)) {
    auto bundle = qv::ContentBundle::fromFile(entry.path());
    if (bundle) main->AddAssetBundle(entry.path().filename().string(), *bundle);
  }
  main->CurrentNodeCampaign = node;
  main->CurrentListBoss = info->GetListBossId();
  main->TurnOfGame = info->MaxTurn;
  GameManager* m = BattleScene::Build(app.engine().scenes().activeScene());
  bool reported = false;
  m->onCommandSent = [&](const std::string& cmd, const qv::proto::Object&) {
    if (cmd == "UpdateAfterWinBoss") reported = true;
  };
  playFrames(app, *m, reported, f);
  f.ended = m->isEndGame;
  qv::TweenManager::global().clear();
  GameComponents::SetContent(nullptr, nullptr);
  GameStatic::PrefabGameplays.reset();
  return f;
}

void contentFrameTimes(const fs::path& dir, int drawThreads) {
  std::printf("client frame time during a battle on the generated content (node 2, bot)\n");
  std::printf("  %-34s %7s %8s %8s %8s %6s\n", "", "frames", "median", "p99", "max", "moves");
  // Tall screens are held to the same budget as a phone's, twice the time for 4.9 times the
  // pixels.
  struct Size {
    int w, h;
    double goalP99;
  };
  for (Size size : {Size{540, 960, 2.0}, Size{1080, 2340, 4.0}}) {
    FrameFigures all;
    for (uint64_t seed : {3u, 4u}) {
      all.add(contentFrames(dir, 2, seed, size.w, size.h, drawThreads));
    }
    const double med = percentile(all.ms, 0.5), p99 = percentile(all.ms, 0.99);
    const double max = all.ms.empty() ? 0 : *std::max_element(all.ms.begin(), all.ms.end());
    const std::string label =
        "software renderer " + std::to_string(size.w) + "x" + std::to_string(size.h);
    std::printf("  %-34s %7zu %6.3fms %6.3fms %6.3fms %6d  p99 %.1f%% of 16.7 ms\n", label.c_str(),
                all.ms.size(), med, p99, max, all.moves, 100.0 * p99 / 16.7);
    std::printf("  goal: p99 <= %.0f ms (drawn by %d thread%s): %s\n", size.goalP99,
                all.drawThreads, all.drawThreads == 1 ? "" : "s",
                !all.ms.empty() && p99 <= size.goalP99 ? "met" : "not met");
    if (!all.ms.empty())
      std::printf("  drawn: %.0f triangles a frame on average, %d at most\n",
                  double(all.triangles) / double(all.ms.size()), all.maxTriangles);
  }
}

void frameTimes() {
  std::printf("client frame time during a battle (node 2, longest-link bot, 540x960)\n");
  std::printf("  %-34s %7s %8s %8s %8s %6s\n", "", "frames", "median", "p99", "max", "moves");
  for (bool render : {true, false}) {
    FrameFigures all;
    for (uint64_t seed : {3u, 4u, 5u}) {
      all.add(battleFrames(render, 2, seed));
    }
    const double med = percentile(all.ms, 0.5), p99 = percentile(all.ms, 0.99);
    const double max = all.ms.empty() ? 0 : *std::max_element(all.ms.begin(), all.ms.end());
    const double target = render ? 4.0 : 0.8;
    std::printf(
        "  %-34s %7zu %6.3fms %6.3fms %6.3fms %6d  p99 %.1f%% of 16.7 ms (target < %.1f "
        "ms: %s)\n",
        render ? "software renderer, whole frame" : "null back end, logic alone", all.ms.size(),
        med, p99, max, all.moves, 100.0 * p99 / 16.7, target, p99 < target ? "met" : "NOT met");
    if (render && !all.ms.empty())
      std::printf(
          "  drawn: %.0f triangles (direct quads count two) a frame on average, %d at most "
          "(stand-in art: hexagons for the tiles, circles for the figures)\n",
          double(all.triangles) / double(all.ms.size()), all.maxTriangles);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string content;
  int runs = 6;
  int drawThreads = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--draw-threads" && i + 1 < argc) {
      drawThreads = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_battle [--content DIR] [--runs R] [--draw-threads N]\n");
      return 2;
    }
  }
  qv::Log::setMinLevel(qv::LogLevel::Error);
  qv::Log::setConsole(false);
  std::string error;
  fs::path temp;
  if (content.empty()) {
    temp = fs::temp_directory_path() / ("qv-bench-battle-" + std::to_string(::getpid()));
    if (!writeGameData(temp, &error)) {
      std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
      return 1;
    }
    content = temp.string();
    std::printf("game data generated into %s\n", content.c_str());
  }
  const bool loaded = SimBattle::LoadContent(content, &error);
  if (!temp.empty()) {
    std::error_code ec;
    fs::remove_all(temp, ec);
  }
  if (!loaded) {
    std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
    return 1;
  }
  throughput(runs);
  frameTimes();
  // A content folder made by quorvent-content also has the art: time the real battle screen.
  if (temp.empty() && fs::exists(fs::path(content) / "AssetBundlesExport") &&
      fs::exists(fs::path(content) / "resources"))
    contentFrameTimes(content, drawThreads);
  return 0;
}
