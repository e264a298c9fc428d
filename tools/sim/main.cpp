// quorvent-sim: campaign battles headless through the real battle manager.
//
//   quorvent-sim --content DIR [--node N | --all] [--seed S] [--runs R] [--bot longest|random]
//                [--level L] [--scenario FILE] [--json OUT]
//                [--server HOST:PORT [--user NAME] [--zone NAME] [--timeout S]]
//
// Offline (the default) the commands a battle sends are written to the log and not sent; with
// --server they go to that game server and its answers are logged as well.
// Exit status: 0 done, 1 the server failed or refused a command, 2 bad arguments or scenario.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SimBattle.h"
#include "SimReplay.h"
#include "SimScenario.h"
#include "engine/core/Log.h"
#include "game/shared/GameStatic.h"

namespace {

// Both the --help output and every argument error print this text, so a new option has to be
// listed here as well as handled in the loop in main.
constexpr const char* kUsage =
    "usage: quorvent-sim --content DIR [--node N | --all] [--seed S] [--runs R]\n"
    "                    [--bot longest|random] [--level L] [--scenario FILE]\n"
    "                    [--animated] [--events] [--json OUT] [--save-replay FILE]\n"
    "                    [--server HOST:PORT [--user NAME] [--zone NAME] [--timeout S]]\n"
    "       quorvent-sim --content DIR --replay FILE\n";

// Prints the message, if there is one, then the usage text on stderr. It returns 2, the exit
// status for bad arguments, so that main can report and leave in one statement.
int usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvent-sim: " << message << "\n";
  std::cerr << kUsage;
  return 2;
}

// Accepts base 10 text only if strtoll consumed all of it: "12" passes, "12x" stops at the x and
// fails, and empty text fails on its own test because strtoll would also end at the terminator
// there. The out value is written even on failure, so callers must test the result first.
bool parseInt(const std::string& text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string content, jsonOut, scenario, user, zone, replayIn, replayOut;
  double timeout = 0;
  long long runs = 1;
  bool all = false;
  bool animated = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the current option's value and advances i, so the loop doesn't
    // read it again as an option. It returns false when the option is the last argument. The
    // reference a still names the option afterwards, which the error messages rely on.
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
                << kUsage
                << "  --animated          the real battle manager on the virtual clock (default:\n"
                   "                      the rules core alone, same results, much faster)\n"
                   "  --events            core mode: every move's events in the JSON log\n"
                   "  --replay FILE       plays a replay file back and checks every state hash\n"
                   "  --save-replay FILE  writes the (first) battle as a replay file\n"
                   "  --server HOST:PORT  play against that game server (default: offline)\n"
                   "  --user NAME         the server account (default sim-SEED)\n"
                   "  --zone NAME         the server's zone (default Quorvent)\n"
                   "  --timeout S         seconds to wait for the login and each answer "
                   "(default 10)\n";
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
    } else if (a == "--animated") {
      animated = true;
    } else if (a == "--replay") {
      if (!value(replayIn)) return usage("--replay needs a file");
    } else if (a == "--save-replay") {
      if (!value(replayOut)) return usage("--save-replay needs a file");
    } else if (a == "--events") {
      options.logEvents = true;
    } else if (a == "--node" || a == "--seed" || a == "--runs" || a == "--level") {
      // The order matters: v must be filled before it is parsed, and negatives are refused before
      // the cast of the seed to unsigned. Zero is allowed, so --runs 0 plays nothing and still
      // prints a row per node.
      if (!value(v) || !parseInt(v, n) || n < 0) return usage(a + " needs a number");
      if (a == "--node") options.node = int32_t(n);
      if (a == "--seed") options.seed = uint64_t(n);
      if (a == "--runs") runs = n;
      if (a == "--level") options.partyLevel = int32_t(n);
    } else if (a == "--server") {
      if (!value(v)) return usage("--server needs HOST:PORT");
      // Starts from the options already held, if any, so a repeated --server replaces only the
      // host and port.
      SimServerOptions server = options.server.value_or(SimServerOptions{});
      std::string error;
      if (!SimServer::ParseAddress(v, server.host, server.port, &error)) return usage(error);
      options.server = server;
    } else if (a == "--user") {
      if (!value(user) || user.empty()) return usage("--user needs a name");
    } else if (a == "--zone") {
      if (!value(zone) || zone.empty()) return usage("--zone needs a name");
    } else if (a == "--timeout") {
      // Zero has to be refused because a timeout of 0 means "not given" in the checks after the
      // loop.
      if (!value(v) || !parseInt(v, n) || n < 1 || n > 3600)
        return usage("--timeout needs a number of seconds (1 to 3600)");
      timeout = double(n);
    } else {
      return usage("unknown argument " + a);
    }
  }
  if (content.empty()) return usage("--content is required (the generated content folder)");
  // Read after the whole command line, so the scenario works on options that already hold the
  // flags, wherever --scenario stood among them.
  if (!scenario.empty()) {
    std::string error;
    if (!SimScenario::Read(scenario, options, &error)) {
      std::cerr << "quorvent-sim: " << error << "\n";
      return 2;
    }
  }
  if (!options.server && (!user.empty() || !zone.empty() || timeout > 0))
    return usage("--user, --zone and --timeout go with --server");
  // Offline battles run on the rules core unless the animated battle is asked for; a server
  // needs the game's own client, so the animated battle.
  options.animated = animated || options.server.has_value();
  if (options.server) {
    // Filled in only now, because --seed may come after --server. The name uses the base seed, so
    // all runs share one account: --seed 5 --runs 3 plays seeds 5, 6 and 7 as sim-5.
    options.server->user = user.empty() ? "sim-" + std::to_string(options.seed) : user;
    if (!zone.empty()) options.server->zone = zone;
    if (timeout > 0) options.server->timeoutSeconds = timeout;
  }
  std::string error;
  if (!SimBattle::LoadContent(content, &error)) return usage(error);
  // Must follow LoadContent, since the check is given the loaded records. Its result becomes the
  // exit status and no battles are simulated.
  if (!replayIn.empty()) return SimReplay::Check(replayIn, SimBattle::Records(), std::cout);
  qv::Log::setConsole(
      false);  // the battle logs every step; the table and the JSON log are the output

  std::vector<int32_t> nodes;
  // With --all the --node value is ignored. A null map falls back to that single node.
  if (all && GameStatic::ConfigMap)
    for (const auto& c : *GameStatic::ConfigMap)
      nodes.push_back(c.Node);
  else
    nodes.push_back(options.node);

  nlohmann::json battles = nlohmann::json::array();
  int status = 0;
  bool stop = false;
  std::printf("%6s %6s %8s %10s\n", "node", "runs", "win%", "turns");
  for (int32_t node : nodes) {
    if (stop) break;
    int wins = 0;
    long long turns = 0, played = 0;
    for (long long r = 0; r < runs; ++r) {
      SimOptions o = options;
      o.node = node;
      // Each run gets its own seed, counted up from the base, so one battle of a series can be
      // repeated alone: run 2 of --seed 5 is --seed 7 with one run.
      o.seed = options.seed + uint64_t(r);
      SimResult result = SimBattle::Run(o);
      ++played;
      wins += result.win;
      turns += result.turnsUsed;
      // Refusals set the exit status but don't stop the series; only a battle error does.
      for (const std::string& refusal : result.refusals) {
        std::cerr << "quorvent-sim: node " << node << " seed " << o.seed
                  << ": the server refused: " << refusal << "\n";
        status = 1;
      }
      // Has to run before the log is pushed below, as battles.empty() is part of the test for the
      // first battle.
      if (!replayOut.empty() && battles.empty() && r == 0 && node == nodes.front()) {
        // A replay needs one more hash than journal entries: 12 entries go with 13 hashes.
        if (result.journal.size() + 1 != result.hashes.size()) {
          std::cerr << "quorvent-sim: --save-replay needs the rules core's hashes (run without "
                       "--animated)\n";
          status = 2;
        } else if (!SimReplay::Write(replayOut, SimBattle::ReplayOf(o, result), &error)) {
          std::cerr << "quorvent-sim: " << error << "\n";
          status = 2;
        }
      }
      if (!jsonOut.empty()) battles.push_back(std::move(result.log));
      if (!result.error.empty()) {
        std::cerr << "quorvent-sim: node " << node << " seed " << o.seed << ": " << result.error
                  << "\n";
        status = 1;
        stop = true;
        // Leaves only the run loop, so the node's row is still printed with the failed battle
        // counted in it; stop then ends the node loop.
        break;
      }
    }
    // The tests on played avoid dividing by zero when --runs is 0. Three wins in four runs print
    // 75.0%.
    std::printf("%6d %6lld %7.1f%% %10.1f\n", node, played,
                played ? 100.0 * double(wins) / double(played) : 0.0,
                played ? double(turns) / double(played) : 0.0);
  }
  // Also reached after a battle error, so the file then holds the logs up to and including the
  // failed battle. If it can't be opened, 2 replaces the status gathered so far.
  if (!jsonOut.empty()) {
    std::ofstream out(jsonOut);
    if (!out) return usage("cannot write " + jsonOut);
    out << nlohmann::json{{"battles", battles}}.dump(1) << "\n";
  }
  return status;
}
