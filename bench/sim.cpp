// The simulator's throughput: whole battles (first board to the end) per second of this
// process's processor time, in the rules-core mode and in the animated mode (the real battle
// manager on the virtual clock), side by side. Prints figures; never fails on time.
//
//   bench_sim [--runs R]
//
// The game data is generated into a temporary folder first (the content generator's rules).
// Goals: at least 200 battles per CPU second in core mode, ten times the animated mode's
// figure before the rules core (about 21 a second on the reference machine), and the animated
// mode no slower than that.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/rules/Replay.h"
#include "tools/content/GameDataGenerator.h"
#include "tools/sim/SimBattle.h"
#include "tools/sim/SimCore.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCoreGoal = 200.0;
constexpr double kAnimatedBefore = 21.0;

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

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

struct Figures {
  int battles = 0, finished = 0, moves = 0;
  double cpu = 0;
  double perSecond() const { return cpu > 0 ? battles / cpu : 0.0; }
  // The battles' set-ups and journals (core mode), to replay them.
  std::vector<std::pair<qv::rules::BattleSetup, std::vector<qv::rules::Link>>> journals;
};

// Battles of bench_battle's nodes (its figure is the animated mode's "before"), runs each, on
// seeds 100, 101, ... by the longest-link bot.
Figures play(bool animated, int runs) {
  Figures f;
  const double t0 = cpuSeconds();
  for (int node : {1, 2, 5, 9, 13})
    for (int r = 0; r < runs; ++r) {
      SimOptions o;
      o.node = node;
      o.seed = uint64_t(100 + r);
      o.animated = animated;
      const SimResult res = SimBattle::Run(o);
      ++f.battles;
      f.finished += res.finished;
      f.moves += int(res.journal.size());
      if (!animated) f.journals.push_back({SimCore::Setup(o), res.journal});
    }
  f.cpu = cpuSeconds() - t0;
  return f;
}

const char* met(bool ok) {
  return ok ? "met" : "not met";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_sim [--runs R]\n");
      return 2;
    }
  }
  qv::Log::setMinLevel(qv::LogLevel::Error);
  qv::Log::setConsole(false);
  const fs::path temp = fs::temp_directory_path() / ("qv-bench-sim-" + std::to_string(::getpid()));
  std::string error;
  const bool written = writeGameData(temp, &error);
  const bool loaded = written && SimBattle::LoadContent(temp, &error);
  std::error_code ec;
  fs::remove_all(temp, ec);
  if (!loaded) {
    std::fprintf(stderr, "bench_sim: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "whole battles (first board to the end), longest-link bot, party level 1, nodes 1 2 5 "
      "9 13 (as bench_battle), %d runs each, one core\n",
      runs);
  const Figures core = play(false, runs);
  const Figures animated = play(true, runs);
  std::printf("  %-10s %8s %9s %8s %10s %14s\n", "mode", "battles", "finished", "moves", "cpu s",
              "battles/cpu s");
  for (const auto& [name, f] : {std::pair{"core", core}, std::pair{"animated", animated}})
    std::printf("  %-10s %8d %9d %8d %10.3f %14.1f\n", name, f.battles, f.finished, f.moves, f.cpu,
                f.perSecond());
  // What a server pays to check a reported battle: the journal replayed from its set-up.
  const double r0 = cpuSeconds();
  int replays = 0;
  for (int pass = 0; pass < 20; ++pass)
    for (const auto& [setup, journal] : core.journals)
      replays += qv::rules::replayJournal(SimBattle::Records(), setup, journal).ok() ? 1 : 0;
  const double replayCpu = cpuSeconds() - r0;
  std::printf(
      "  journal replay (no bot): %d battles in %.3f cpu s, %.1f us a battle, %.2f us a "
      "move\n",
      replays, replayCpu, replays ? replayCpu / replays * 1e6 : 0.0,
      core.moves ? replayCpu / (20.0 * core.moves) * 1e6 : 0.0);
  const double ratio = animated.perSecond() > 0 ? core.perSecond() / animated.perSecond() : 0;
  std::printf("  core mode is %.1fx the animated mode\n", ratio);
  std::printf("  goal: core mode >= %.0f battles/cpu s (10x the animated mode's ~%.0f/s): %s\n",
              kCoreGoal, kAnimatedBefore, met(core.perSecond() >= kCoreGoal));
  std::printf("  goal: animated mode no slower than before (~%.0f battles/cpu s): %s\n",
              kAnimatedBefore, met(animated.perSecond() >= kAnimatedBefore));
  return 0;
}
