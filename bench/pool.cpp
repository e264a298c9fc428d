// Cost of the battle's object pool: filling it (60 tiles, 8 lights, 20 link lines from template
// files) and a battle-like churn of objects handed out and given back every frame. Prints figures;
// never fails on time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/assets/ResourceFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/services/PoolManager.h"
#include "game/services/ResourceLoader.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/GameStatic.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  // Keeps lower-level log output from being part of the measured times.
  qv::Log::setMinLevel(qv::LogLevel::Warning);
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("qv_bench_pool_" + std::to_string(::getpid()));
  fs::create_directories(root / "Prefabs/GamePlay");
  const char* names[] = {"HexaTile", "BlueLightJump", "LightningLinked 2", "ExplosionActive1"};
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the pool reads them.
  for (const char* name : names)
    std::ofstream(root / "Prefabs/GamePlay" / (std::string(name) + ".template.json"))
        << R"({"name": ")" << name << R"(", "root": {"name": ")" << name
        << R"(", "children": [{"name": "Body"}, {"name": "Glow", "active": false}]}})";
  // The folder and the factory are static settings and must be in place before InitPool() is
  // timed.
  ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>(root.string()));
  PoolManager::SetDefaultFactory(std::make_shared<TemplatePoolFactory>());

  qv::Engine engine;
  auto* pool = qv::GameObject::create("PoolManager")->addComponent<PoolManager>();
  auto start = std::chrono::steady_clock::now();
  pool->InitPool();
  const double fill = secondsSince(start);

  // Each frame: 8 tiles, 3 link lines and 2 effects out, each back after 0 to 1.2 s.
  auto& random = qv::Random::stream("bench_pool");
  const int frames = 3000;
  long handOuts = 0;
  start = std::chrono::steady_clock::now();
  // 3000 steps of 1/60 s are 50 seconds of game time, with 13 objects handed out in each: 39000 in
  // all.
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < 13; ++i) {
      // i = 0 to 7 are tiles, 8 to 10 link lines, 11 and 12 effects.
      const char* type = i < 8 ? "HexaTile" : i < 11 ? "LightningLinked 2" : "ExplosionActive1";
      qv::GameObject* o = pool->GetGameObjectByType(type);
      // With a mean delay of 0.6 s, or 36 frames, about 8 * 36 = 288 tiles are out at once. That
      // is far more than the 60 pre-made, so the churn also covers growth of the pool.
      pool->AddToPool(o, random.rangeFloat(0.0f, 1.2f));
      ++handOuts;
    }
    // Moves game time on, which the delays depend on; its cost is part of the churn figure.
    engine.runFrame(1.0 / 60);
  }
  const double churn = secondsSince(start);

  std::printf("pool fill (88 objects from template files): %.3f ms\n", fill * 1e3);
  std::printf(
      "churn: %d frames, %ld hand-outs with give-backs: %.3f ms per frame, %.2f us per "
      "hand-out (frame cost included)\n",
      frames, handOuts, churn * 1e3 / frames, churn * 1e6 / handOuts);
  std::printf("objects per kind at the end: tiles %zu (60 pre-made), lines %zu (20), effects %zu\n",
              pool->ObjectsOfType("HexaTile").size(),
              pool->ObjectsOfType("LightningLinked 2").size(),
              pool->ObjectsOfType("ExplosionActive1").size());

  // These statics outlive main(), so they are let go while the engine still exists.
  GameStatic::PrefabGameplays.reset();
  PoolManager::SetDefaultFactory(nullptr);
  ResourceLoader::SetFolder(nullptr);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
