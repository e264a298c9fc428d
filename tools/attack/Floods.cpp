// Campaigns that send too much: costly commands at the rate allowed (the store's time), and
// cheap requests at 2, 4 and 100 times the rate allowed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/attack/CampaignRun.h"
#include "tools/attack/GameLink.h"

namespace qv::attack {
namespace {

using Clock = std::chrono::steady_clock;
using proto::Object;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The requests of one battle and its aftermath, each as large as the server takes, and now and
// then the report that used to cost the store 0.2 s.
std::vector<std::pair<std::string, Object>> costlyCycle(int round) {
  std::vector<std::pair<std::string, Object>> out;
  Object node;
  node.putInt("node", 1);
  out.emplace_back("CallUpdatePower", node);
  out.emplace_back("UpdateAfterBossDie", node);
  Object report;
  report.putInt("node", 1).putInt("turn", 5).putInt("total_remove", 30).putBool("is_win", true);
  report.putIntArray("listMonsters", {1, 2, 3, 4, 5});
  out.emplace_back("UpdateAfterWinBoss", report);
  Object config;
  // mute flips from round to round, so consecutive configs differ.
  config.putInt("mute", round % 2).putString("notes", std::string(3900, 'n'));
  out.emplace_back("UpdateUserConfig", config);
  Object move;
  // Monster ids run from 1 to 6 and start over: round 5 uses 6, round 6 uses 1.
  move.putInt("exp", 1).putInt("id", 1 + round % 6);
  out.emplace_back("TransmissionExpToMonster", move);
  Object upgrade;
  upgrade.putInt("id", 1 + round % 6);
  out.emplace_back("UpgradeUserMonster", upgrade);
  if (round % 10 == 0) {
    // The list of 262,100 entries is meant to be refused: storeFlood() passes only if at least one
    // answer says "too large".
    Object huge;
    huge.putInt("node", 1)
        .putBool("is_win", true)
        .putIntArray("listMonsters", std::vector<std::int32_t>(262100, 1));
    out.emplace_back("UpdateAfterWinBoss", huge);
  }
  return out;
}

}  // namespace

bool storeFlood(const CampaignOptions& o) {
  CampaignRun run(o, "store-cost flood");
  std::string error = run.start("{" + baseSettings(o.quick) + "}");
  if (!error.empty()) {
    std::printf("  %s\n", error.c_str());
    return run.finish(false);
  }
  const int accounts = o.quick ? 4 : 20;
  const double rate = 45;  // a little under the 50 a second allowed
  const double seconds = run.seconds(20, 3);
  long rssBefore = run.server().rssKb();
  // Shared by all account threads, hence atomic; mine and heard below belong to one thread each.
  std::atomic<long> sent{0}, answered{0}, oversized{0}, otherErrors{0}, closed{0};
  std::vector<std::thread> threads;
  for (int a = 0; a < accounts; ++a) {
    threads.emplace_back([&, a] {
      GameLink link;
      // An account that cannot connect or log in drops out silently. If all do, answered stays 0
      // and the campaign fails.
      if (!link.connect(run.server().gamePort(), attackerAddress(a)).empty()) return;
      if (!link.login("attack-store-" + std::to_string(a) + "_Android").ok) return;
      auto start = Clock::now();
      long mine = 0;
      long heard = 0;  // answers and errors to this account's requests
      auto take = [&](const proto::Message& m) {
        if (std::holds_alternative<proto::ExtensionResponse>(m)) {
          ++answered;
          ++heard;
        } else if (auto* e = std::get_if<proto::ServerError>(&m)) {
          // Refusals are told apart by the reason text alone, so a change of the server's wording
          // would move them to the other errors.
          ++(e->reason.find("too large") != std::string::npos ? oversized : otherErrors);
          ++heard;
        }
      };
      int round = 0;
      // The time is checked between cycles, so an account may overrun by one cycle, about 0.15 s
      // at 45 requests a second.
      while (secondsSince(start) < seconds && !link.closed()) {
        for (auto& [cmd, params] : costlyCycle(round++)) {
          // Paced to the rate; answers are read as they come, never waited for.
          while (static_cast<double>(mine) > secondsSince(start) * rate) {
            if (auto m = link.receive(2)) take(*m);
          }
          if (!link.sendCommand(cmd, params)) break;
          ++mine;
          ++sent;
        }
      }
      // Answers still on their way get up to 3 s, so that they are not missing from the figures.
      auto drain = Clock::now() + std::chrono::seconds(3);
      while (heard < mine && Clock::now() < drain && !link.closed()) {
        if (auto m = link.receive(100)) take(*m);
      }
      if (link.closed()) ++closed;
    });
  }
  for (auto& t : threads)
    t.join();
  long rssAfter = run.server().rssKb();
  std::printf(
      "  attack: %d accounts, %.0f costly requests a second each for %.0f s: %ld sent, "
      "%ld answered, %ld refused as too large, %ld other errors, %ld accounts closed\n",
      accounts, rate, seconds, sent.load(), answered.load(), oversized.load(), otherErrors.load(),
      closed.load());
  std::printf("  server memory: %ld KB before, %ld KB after\n", rssBefore, rssAfter);
  // These accounts stay under the limit, so a single one closed by the server fails the campaign.
  bool held = oversized > 0 && answered > 0 && closed == 0;
  return run.finish(held);
}

// Needs timesTheLimit above 1: at exactly 1 the drop rate is zero and the expected time below
// divides by it.
bool requestFlood(const CampaignOptions& o, double timesTheLimit) {
  char name[64];
  std::snprintf(name, sizeof name, "request flood at %gx the limit", timesTheLimit);
  CampaignRun run(o, name);
  // Quick runs use a smaller burst, so that even the slowest flood is closed within a second.
  const double limit = 50;
  const double burst = o.quick ? 10 : 100;
  char settings[256];
  std::snprintf(settings, sizeof settings,
                "{%s, \"requests_per_second\": %g, \"request_burst\": %g}",
                baseSettings(o.quick).c_str(), limit, burst);
  std::string error = run.start(settings);
  if (!error.empty()) {
    std::printf("  %s\n", error.c_str());
    return run.finish(false);
  }
  const int attackers = o.quick ? 2 : 8;
  const double rate = limit * timesTheLimit;
  const double seconds = run.seconds(30, 3);
  // The longest a flood may live: the burst spent, then four bursts of drops (their rate is
  // what the limit does not serve), and a margin for scheduling.
  const double dropRate = rate - limit;
  // At twice the limit with a burst of 100, drops come at 50 a second: 2 s to spend the burst plus
  // 8 s for four bursts of drops gives 10 s, and a bound of 15.5 s. A quick run with a burst of 10
  // expects 1 s and allows 2 s.
  const double expected = burst / dropRate + 4 * burst / dropRate;
  const double bound = expected * 1.5 + 0.5;
  Samples toClose;
  std::atomic<long> sent{0};
  std::mutex mutex;
  // Guarded by mutex, as several threads may raise it when the time runs out.
  double longestOpen = 0;
  std::vector<std::thread> threads;
  for (int a = 0; a < attackers; ++a) {
    threads.emplace_back([&, a] {
      auto end = Clock::now() + std::chrono::duration<double>(seconds);
      Object params;
      // A closed flood is followed by a new connection until the time is up, so one attacker can
      // add several samples.
      while (Clock::now() < end) {
        GameLink link;
        if (!link.connect(run.server().gamePort(), attackerAddress(a)).empty()) return;
        if (!link.login("attack-flood-" + std::to_string(a) + "_Android").ok) return;
        auto start = Clock::now();
        long mine = 0;
        while (!link.closed() && Clock::now() < end) {
          // Requests due by now, so a late wake-up is made good in one go. The + 1 sends the first
          // at once; at 5000 a second, 51 are due after 10 ms.
          long due = static_cast<long>(secondsSince(start) * rate) + 1;
          for (; mine < due && !link.closed(); ++mine) {
            params.putInt("indexPing", static_cast<std::int32_t>(mine));
            if (!link.sendCommand("PingServer", params)) break;
            ++sent;
          }
          // Besides clearing the ping answers, reading is how the link notices that the server has
          // closed it.
          while (link.receive(0)) {
          }
          if (link.closed()) break;
          std::this_thread::sleep_for(std::chrono::microseconds(500));
          while (link.receive(0)) {
          }
        }
        double lived = secondsSince(start);
        if (link.closed()) {
          toClose.add(lived * 1000);
        } else {
          std::lock_guard<std::mutex> lock(mutex);
          // A flood still open at the end may have begun only moments before, so it is held
          // against the bound instead of counting as a failure.
          longestOpen = std::max(longestOpen, lived);
        }
      }
    });
  }
  for (auto& t : threads)
    t.join();
  std::printf(
      "  attack: %d accounts, %.0f requests a second each (limit %.0f, burst %.0f) for "
      "%.0f s: %ld sent\n",
      attackers, rate, limit, burst, seconds, sent.load());
  std::printf(
      "  attack: floods closed by the server %zu; time to close %s (expected about "
      "%.2f s); the longest flood still open at the end: %.2f s\n",
      toClose.count(), toClose.describe().c_str(), expected, longestOpen);
  // toClose is in milliseconds and the bound in seconds. The count is a total over all attackers,
  // not a check that each was closed.
  bool held = toClose.count() >= static_cast<std::size_t>(attackers) &&
              toClose.max() <= bound * 1000 && longestOpen <= bound;
  std::printf("  attack: every flood closed within %.2f s: %s\n", bound, held ? "yes" : "NO");
  return run.finish(held);
}

}  // namespace qv::attack
