// Many players for a long time, with the battle mix: every client pings every 5 s and sends one
// command of a battle's sequence with it. Memory and round trips are sampled each minute; flat
// memory is the pass mark.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include "tools/attack/CampaignRun.h"
#include "tools/attack/GameLink.h"

namespace qv::attack {
namespace {

using Clock = std::chrono::steady_clock;
using proto::Object;

struct Player {
  GameLink link;
  Clock::time_point pingSent;
  bool pingOut = false;
  std::string cmd;
  Clock::time_point cmdSent;
  int step = 0;
};

std::pair<std::string, Object> battleStep(int step) {
  static const char* kMix[] = {
      "CallUpdatePower",    "UpdateAfterBossDie", "UpdateAfterWinBoss", "TransmissionExpToMonster",
      "UpgradeUserMonster", "UpdateUserConfig",   "UpdatePowerByTimer"};
  std::string cmd = kMix[step % 7];
  Object p;
  if (cmd == "CallUpdatePower" || cmd == "UpdateAfterBossDie") p.putInt("node", 1);
  if (cmd == "UpdateAfterWinBoss") {
    p.putInt("node", 1).putInt("turn", 5).putInt("total_remove", 30).putBool("is_win", true);
    p.putIntArray("listMonsters", {1, 2, 3, 4, 5});
  }
  if (cmd == "TransmissionExpToMonster") p.putInt("exp", 1).putInt("id", 1);
  if (cmd == "UpgradeUserMonster") p.putInt("id", 1);
  if (cmd == "UpdateUserConfig") p.putInt("mute", step % 2);
  return {cmd, p};
}

}  // namespace

bool soak(const CampaignOptions& o) {
  CampaignRun run(o, "soak: " + std::to_string(o.clients) + " players with the battle mix");
  ServerProcess& server = run.server();
  std::string error = server.start("{" + baseSettings(false) + "}");
  if (!error.empty()) {
    std::printf("  %s\n", error.c_str());
    return run.finish(false);
  }
  const int count = o.quick ? 50 : o.clients;
  const double minutes = o.quick ? 0.1 : o.minutes;
  std::vector<std::unique_ptr<Player>> players;
  long failedLogins = 0;
  auto loginStart = Clock::now();
  for (int i = 0; i < count; ++i) {
    auto p = std::make_unique<Player>();
    // 20 players an address: a town's worth of home routers.
    if (!p->link.connect(server.gamePort(), attackerAddress(i / 20)).empty() ||
        !p->link.login("soak-" + std::to_string(i) + "_Android", 10000).ok) {
      ++failedLogins;
      continue;
    }
    players.push_back(std::move(p));
  }
  std::printf("  %zu players logged in in %.1f s (%ld failed)\n", players.size(),
              std::chrono::duration<double>(Clock::now() - loginStart).count(), failedLogins);
  int ep = epoll_create1(0);
  for (std::size_t i = 0; i < players.size(); ++i) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, players[i]->link.fd(), &ev);
  }
  const Clock::duration interval = std::chrono::seconds(5);  // spread in clock ticks
  std::deque<std::pair<Clock::time_point, std::size_t>> due;
  auto start = Clock::now();
  for (std::size_t i = 0; i < players.size(); ++i)
    due.emplace_back(start + interval * static_cast<long>(i) / static_cast<long>(players.size()),
                     i);
  auto minute = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(o.quick ? 3.0 : 60.0));
  auto end = start + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(minutes * 60));
  auto nextSample = start + minute;
  Samples pings;
  Samples commands;
  long unanswered = 0;
  long closed = 0;
  long errors = 0;
  std::vector<long> memory;
  std::printf(
      "  minute  memory KB   pings n / p50 / p99 / max ms          commands n / p50 / p99 "
      "ms   unanswered closed errors\n");
  while (Clock::now() < end) {
    auto now = Clock::now();
    while (!due.empty() && due.front().first <= now) {
      auto [when, i] = due.front();
      due.pop_front();
      Player& p = *players[i];
      if (!p.link.closed()) {
        if (p.pingOut) ++unanswered;
        Object ping;
        ping.putInt("indexPing", p.step + 1);
        p.pingSent = Clock::now();
        p.pingOut = true;
        p.link.sendCommand("PingServer", ping);
        if (p.cmd.empty()) {
          auto [cmd, params] = battleStep(p.step++);
          p.cmd = cmd;
          p.cmdSent = Clock::now();
          p.link.sendCommand(cmd, params);
        }
      }
      due.emplace_back(when + interval, i);
    }
    epoll_event events[256];
    int n = epoll_wait(ep, events, 256, 5);
    for (int e = 0; e < n; ++e) {
      Player& p = *players[events[e].data.u64];
      while (auto m = p.link.receive(0)) {
        auto t = Clock::now();
        if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) {
          if (ext->cmd == "PingServer" && p.pingOut) {
            p.pingOut = false;
            pings.add(std::chrono::duration<double, std::milli>(t - p.pingSent).count());
          } else if (ext->cmd == p.cmd) {
            p.cmd.clear();
            commands.add(std::chrono::duration<double, std::milli>(t - p.cmdSent).count());
          }
        } else if (std::holds_alternative<proto::ServerError>(*m)) {
          ++errors;
        }
      }
      if (p.link.closed()) {
        ++closed;
        epoll_ctl(ep, EPOLL_CTL_DEL, p.link.fd(), nullptr);
      }
    }
    if (Clock::now() >= nextSample) {
      nextSample += minute;
      long rss = server.rssKb();
      memory.push_back(rss);
      std::printf(
          "  %6zu %10ld   %6zu / %6.2f / %6.2f / %7.2f   %6zu / %6.2f / %6.2f   %10ld %6ld "
          "%6ld\n",
          memory.size(), rss, pings.count(), pings.percentile(0.5), pings.percentile(0.99),
          pings.max(), commands.count(), commands.percentile(0.5), commands.percentile(0.99),
          unanswered, closed, errors);
      std::fflush(stdout);
      pings.clear();
      commands.clear();
    }
  }
  ::close(ep);
  bool flat = memory.size() >= 2 && memory.back() <= memory.front() + memory.front() / 10 + 4096;
  if (!memory.empty()) {
    std::printf("  memory: %ld KB in the first minute, %ld KB in the last: %s\n", memory.front(),
                memory.back(), flat ? "flat" : "NOT flat");
  }
  return run.finish(flat && closed == 0 && failedLogins == 0);
}

}  // namespace qv::attack
