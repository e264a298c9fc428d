#pragma once

// Real campaign battles for bench_server_load: played by the rules core's longest-link bot on
// the seed the server issued, so that the reports carry journals the server replays; and the
// store thread's own cost of a report, measured on the server's store and rules in this process.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/rules/Battle.h"
#include "game/rules/LinkFinder.h"
#include "protocol/BattleJournal.h"
#include "server/BattleVerifier.h"
#include "server/ContentImport.h"
#include "server/GameRules.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace serverload {

namespace rules = qv::rules;

struct PlayedBattle {
  std::vector<rules::Link> journal;
  rules::BattleResult result;
  std::vector<std::size_t> deaths;  // the journal's length at each boss's death
};

// The battle as a player of the game plays it: the guided links while node 1's tutorial runs,
// then the longest link on the board.
inline PlayedBattle playBattle(const rules::Records& records, int node, std::uint64_t seed,
                               const std::vector<rules::PartyMember>& party) {
  rules::BattleSetup setup;
  setup.node = node;
  setup.seed = seed;
  setup.party = party;
  PlayedBattle out;
  rules::Result<rules::Battle> battle = rules::Battle::start(records, setup);
  if (!battle) return out;
  while (!battle->over()) {
    rules::Link link;
    if (battle->tutorialStep() == 1) {
      link = {{3, 2}, {4, 2}, {5, 2}};
    } else if (battle->tutorialStep() == 2) {
      link = {{1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {5, 3}, {5, 2}, {6, 2}, {7, 1}, {7, 2}};
    } else {
      link = rules::LinkFinder::longest(battle->board());
    }
    const std::int32_t killed = battle->result().bossesKilled;
    if (!battle->apply(link)) break;  // a guided link the board does not allow: stop there
    if (battle->result().bossesKilled > killed) out.deaths.push_back(battle->journal().size());
  }
  out.journal = battle->journal();
  out.result = battle->result();
  return out;
}

inline void putJournal(qv::proto::Object& params, const std::vector<rules::Link>& journal) {
  qv::proto::BattleJournal::put(params, qv::server::BattleVerifier::toWire(journal));
}

// The report commands of a played battle, as the game sends them.
inline qv::proto::Object bossDeathReport(int node, const PlayedBattle& b) {
  qv::proto::Object params;
  params.putInt("node", node);
  // The journal up to the first boss's death (all of it when no boss died: then it is refused).
  std::size_t n = b.deaths.empty() ? b.journal.size() : b.deaths.front();
  putJournal(params, {b.journal.begin(), b.journal.begin() + static_cast<std::ptrdiff_t>(n)});
  return params;
}

inline qv::proto::Object endReport(int node, const PlayedBattle& b) {
  qv::proto::Object params;
  params.putInt("node", node)
      .putInt("turn", b.result.turnsUsed)
      .putInt("total_remove", b.result.totalRemoved)
      .putIntArray("listMonsters", {1, 2, 3, 4, 5})
      .putBool("is_win", b.result.status == rules::BattleStatus::Won);
  putJournal(params, b.journal);
  return params;
}

// Plays battles on worker threads so that the load loop keeps its timing.
class BattlePlayer {
 public:
  BattlePlayer(const rules::Records& records, int threads) : records_(records) {
    for (int i = 0; i < threads; ++i)
      workers_.emplace_back([this] { work(); });
  }
  ~BattlePlayer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
      t.join();
  }

  void submit(int client, int node, std::uint64_t seed, std::vector<rules::PartyMember> party) {
    {
      std::lock_guard lock(mutex_);
      done_.erase(client);
      queue_.push_back({client, node, seed, std::move(party)});
    }
    wake_.notify_one();
  }
  // The client's battle once played.
  std::optional<PlayedBattle> take(int client) {
    std::lock_guard lock(mutex_);
    auto it = done_.find(client);
    if (it == done_.end()) return std::nullopt;
    PlayedBattle b = std::move(it->second);
    done_.erase(it);
    return b;
  }
  double secondsPlaying() const {
    std::lock_guard lock(mutex_);
    return seconds_;
  }
  long battlesPlayed() const {
    std::lock_guard lock(mutex_);
    return played_;
  }

 private:
  struct Job {
    int client, node;
    std::uint64_t seed;
    std::vector<rules::PartyMember> party;
  };
  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      auto start = std::chrono::steady_clock::now();
      PlayedBattle b = playBattle(records_, job.node, job.seed, job.party);
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::lock_guard lock(mutex_);
      done_[job.client] = std::move(b);
      seconds_ += s;
      ++played_;
    }
  }

  const rules::Records& records_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::map<int, PlayedBattle> done_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  double seconds_ = 0;
  long played_ = 0;
};

inline double percentileOf(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// The store thread's work for one battle's reports, as ServerApp runs it: each command in its
// own savepoint of a transaction, on the server's store (a real SQLite file) and rules. Battles
// are those of real players of node 1; with `journals` their reports carry the journal and are
// replayed, without it they are paid as claimed (trust_unverified_reports).
struct StoreCost {
  std::vector<double> reportMicros;  // UpdateAfterBossDie and UpdateAfterWinBoss, each
  std::vector<double> replayMicros;  // the replays alone (journals only)
  std::vector<double> commitMicros;  // one commit per battle's reports
  int paid = 0, refused = 0;
  double moves = 0;  // per battle, on average
};

inline std::optional<StoreCost> measureStoreThread(const std::filesystem::path& contentDir,
                                                   const std::filesystem::path& db, bool journals,
                                                   int battles, int node) {
  using namespace qv::server;
  using Clock = std::chrono::steady_clock;
  // The refused reports' warnings (node 2's bosses rarely die) would drown the figures.
  struct Silence {
    ServerLog::Sink previous = ServerLog::setSink([](ServerLog::Level, std::string_view) {});
    ~Silence() { ServerLog::setSink(previous); }
  } silence;
  std::string error;
  auto content = ContentImport::read(contentDir.string(), error);
  auto store = content ? Store::open(db.string(), error) : nullptr;
  if (!store) {
    std::printf("store cost: %s\n", error.c_str());
    return std::nullopt;
  }
  std::int64_t now = 1'700'000'000;
  ContentImport::import(*store, *content, false, now);
  GameRules gameRules(
      *store, [&now] { return now; }, 4096);
  gameRules.setTrustUnverifiedReports(!journals);
  const rules::Records& records = gameRules.records().records();
  auto run = [&](const std::function<void()>& work) {
    store->begin();
    store->savepoint();
    work();
    store->releaseSavepoint();
    store->commit();
  };
  LoginOutcome login;
  run([&] {
    login = gameRules.login("bench-store-cost");
    std::optional<UserRow> user = store->user(login.userId);
    user->node = node;  // the node is open to this player
    store->updateUser(*user);
  });

  StoreCost cost;
  auto timed = [&](const std::string& cmd, const qv::proto::Object& params) {
    auto start = Clock::now();
    store->savepoint();
    CommandOutcome out = gameRules.handle(login.userId, cmd, params);
    store->releaseSavepoint();
    cost.reportMicros.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    (out.refused ? cost.refused : cost.paid) += 1;
  };
  const std::vector<rules::PartyMember> party = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
  for (int i = 0; i < battles; ++i) {
    now += 300 * 5;  // the power the battle costs comes back meanwhile
    qv::proto::Object power;
    power.putInt("node", node);
    CommandOutcome opened;
    run([&] { opened = gameRules.handle(login.userId, "CallUpdatePower", power); });
    const auto seed =
        static_cast<std::uint64_t>(opened.answer.getLong(qv::proto::BattleJournal::kBattleSeed));
    PlayedBattle b = playBattle(records, node, seed, party);
    cost.moves += double(b.journal.size()) / battles;
    qv::proto::Object death = bossDeathReport(node, b);
    qv::proto::Object end = endReport(node, b);
    if (!journals) {
      death.remove(qv::proto::BattleJournal::kJournal);
      end.remove(qv::proto::BattleJournal::kJournal);
    } else {
      OpenBattleRow row{node, seed, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, "", 0};
      for (const auto* params : {&death, &end}) {
        std::string why;
        auto journal = BattleVerifier::readJournal(*params, *records.findNode(node), &why);
        if (journal)
          cost.replayMicros.push_back(
              double(BattleVerifier::replay(records, row, *journal).micros));
      }
    }
    store->begin();
    timed("UpdateAfterBossDie", death);
    timed("UpdateAfterWinBoss", end);
    auto start = Clock::now();
    store->commit();
    cost.commitMicros.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return cost;
}

inline void printStoreCost(const char* what, const StoreCost& c) {
  double mean = 0;
  for (double v : c.reportMicros)
    mean += v;
  mean /= std::max<std::size_t>(1, c.reportMicros.size());
  std::printf(
      "store thread, %s: %zu reports (%d paid, %d refused; %.1f moves a battle): per report "
      "mean %.1f us, p50 %.1f us, p99 %.1f us = %.0f reports/s of one store thread (before "
      "commits)\n",
      what, c.reportMicros.size(), c.paid, c.refused, c.moves, mean,
      percentileOf(c.reportMicros, 0.5), percentileOf(c.reportMicros, 0.99),
      mean > 0 ? 1e6 / mean : 0.0);
  if (!c.replayMicros.empty()) {
    std::printf("  of which the replay: p50 %.1f us, p99 %.1f us\n",
                percentileOf(c.replayMicros, 0.5), percentileOf(c.replayMicros, 0.99));
  }
  std::printf("  commit of a battle's two reports (synchronous=FULL): p50 %.1f us\n",
              percentileOf(c.commitMicros, 0.5));
}

}  // namespace serverload
