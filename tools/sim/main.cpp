// quorvent-sim: campaign battles headless through the real battle manager.
//
//   quorvent-sim --content DIR [--node N | --all] [--seed S] [--runs R] [--bot longest|random]
//                [--level L] [--scenario FILE] [--json OUT]
//
// Offline: the commands a battle sends are written to the log, nothing goes to a server.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimBattle.h"
#include "SimScenario.h"
#include "engine/core/Log.h"
#include "game/shared/GameStatic.h"

namespace {

int usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvent-sim: " << message << "\n";
  std::cerr << "usage: quorvent-sim --content DIR [--node N | --all] [--seed S] [--runs R]\n"
               "                    [--bot longest|random] [--level L] [--scenario FILE]\n"
               "                    [--json OUT]\n";
  return 2;
}

bool parseInt(const std::string& text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string content, jsonOut, scenario;
  long long runs = 1;
  bool all = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << "quorvent-sim: plays campaign battles headless at full speed (see "
                   "tools/sim/README.md)\n"
                   "usage: quorvent-sim --content DIR [--node N | --all] [--seed S] [--runs R]\n"
                   "                    [--bot longest|random] [--level L] [--scenario FILE]\n"
                   "                    [--json OUT]\n";
      return 0;
    }
    if (a == "--content") {
      if (!value(content)) return usage("--content needs a folder");
    } else if (a == "--json") {
      if (!value(jsonOut)) return usage("--json needs a file");
    } else if (a == "--scenario") {
      if (!value(scenario)) return usage("--scenario needs a file");
    } else if (a == "--bot") {
      if (!value(options.bot) || (options.bot != "longest" && options.bot != "random"))
        return usage("--bot is longest or random");
    } else if (a == "--all") {
      all = true;
    } else if (a == "--node" || a == "--seed" || a == "--runs" || a == "--level") {
      if (!value(v) || !parseInt(v, n) || n < 0) return usage(a + " needs a number");
      if (a == "--node") options.node = int32_t(n);
      if (a == "--seed") options.seed = uint64_t(n);
      if (a == "--runs") runs = n;
      if (a == "--level") options.partyLevel = int32_t(n);
    } else if (a == "--server") {
      return usage("--server is not available yet: the simulator runs offline");
    } else {
      return usage("unknown argument " + a);
    }
  }
  if (content.empty()) return usage("--content is required (the generated content folder)");
  if (!scenario.empty()) {
    std::string error;
    if (!SimScenario::Read(scenario, options, &error)) {
      std::cerr << "quorvent-sim: " << error << "\n";
      return 2;
    }
  }
  std::string error;
  if (!SimBattle::LoadContent(content, &error)) return usage(error);
  qv::Log::setConsole(
      false);  // the battle logs every step; the table and the JSON log are the output

  std::vector<int32_t> nodes;
  if (all && GameStatic::ConfigMap)
    for (const auto& c : *GameStatic::ConfigMap)
      nodes.push_back(c.Node);
  else
    nodes.push_back(options.node);

  nlohmann::json battles = nlohmann::json::array();
  std::printf("%6s %6s %8s %10s\n", "node", "runs", "win%", "turns");
  for (int32_t node : nodes) {
    int wins = 0;
    long long turns = 0;
    for (long long r = 0; r < runs; ++r) {
      SimOptions o = options;
      o.node = node;
      o.seed = options.seed + uint64_t(r);
      SimResult result = SimBattle::Run(o);
      wins += result.win;
      turns += result.turnsUsed;
      if (!jsonOut.empty()) battles.push_back(std::move(result.log));
    }
    std::printf("%6d %6lld %7.1f%% %10.1f\n", node, runs,
                runs ? 100.0 * double(wins) / double(runs) : 0.0,
                runs ? double(turns) / double(runs) : 0.0);
  }
  if (!jsonOut.empty()) {
    std::ofstream out(jsonOut);
    if (!out) return usage("cannot write " + jsonOut);
    out << nlohmann::json{{"battles", battles}}.dump(1) << "\n";
  }
  return 0;
}
