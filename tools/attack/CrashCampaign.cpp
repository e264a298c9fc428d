// kill -9 at random moments while four clients change their profiles as fast as the server
// answers: after every restart each acknowledged change must be there, every transfer whole,
// and SQLite's integrity check clean.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "tools/attack/CampaignRun.h"
#include "tools/attack/GameLink.h"

namespace qv::attack {
namespace {

using Clock = std::chrono::steady_clock;
using proto::Object;

// Experience each account owns in all, in storage or on monster 1. It must equal the figure in the
// UPDATE in crashes(), or every transfer looks torn.
constexpr std::int64_t kStorage = 1'000'000'000;
constexpr int kClients = 4;
// Up to this many changes per client can be stored without their answers having arrived when the
// kill comes, so verify() accepts more than was acknowledged.
constexpr int kInFlight = 8;

// Returns "ok" when SQLite finds nothing wrong, otherwise its findings joined by "; ". If the
// statement cannot be prepared the result is empty, which the caller also counts as bad.
std::string integrity(const std::filesystem::path& db) {
  sqlite3* handle = nullptr;
  // Opened for writing because a journal left by the kill may have to be recovered first. Without
  // the create flag, a missing database is an error rather than a new empty file.
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails, and it still has to be closed; closing
    // null does nothing.
    sqlite3_close(handle);
    return "cannot open the database";
  }
  std::string result;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!result.empty()) result += "; ";
      result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  return result;
}

bool sql(const std::filesystem::path& db, const char* statement) {
  sqlite3* handle = nullptr;
  bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK &&
            sqlite3_exec(handle, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(handle);
  return ok;
}

// What one client knows was acknowledged, and what it finds after a restart.
struct Client {
  std::string name;
  std::int64_t ackedMoves = 0;  // experience moved to monster 1, acknowledged (or seen since)
  std::int64_t lastAckedSeq = 0;
  // Set to lastAckedSeq + 1 by each verify(), so numbers whose changes never reached the store are
  // used again.
  std::int64_t nextSeq = 1;
  long acked = 0;  // acknowledged changes of the present round
};

// Result of one verify(). lost adds missing experience and missing sequence numbers together; with
// an error set, neither comparison was made.
struct Check {
  long lost = 0;
  long torn = 0;
  std::string error;
};

// Logs in and compares the profile with what was acknowledged; then takes it as the new start.
Check verify(GameLink& link, Client& c) {
  Check out;
  auto login = link.login(c.name, 10000);
  if (!login.ok) {
    out.error = "login: " + login.error;
    return out;
  }
  // Stays -1 when monster 1 is missing from the profile, so even a client with no acknowledged
  // moves reports a loss.
  std::int64_t exp = -1;
  for (const Object& m : login.profile.getObjectArray("listMonsters")) {
    if (m.getInt("id") == 1) exp = m.getLong("exp");
  }
  std::int64_t storage = login.profile.getLong("exp_storage");
  auto config = Object::fromJson(login.profile.getString("user_config"));
  // A config that does not parse gives -1, one without a seq gives 0.
  std::int64_t seq = config ? config->getLong("seq", 0) : -1;
  // Only a shortfall is a loss. With 120 moves acknowledged, finding 118 means 2 lost; finding 123
  // means three were stored but their answers were cut off, and 123 becomes the new base below.
  if (exp < c.ackedMoves) out.lost += c.ackedMoves - exp;
  if (seq < c.lastAckedSeq) out.lost += c.lastAckedSeq - seq;
  // A move takes from storage what it gives the monster, so after three moves 999,999,997 + 3 must
  // still make the full sum.
  if (exp + storage != kStorage) ++out.torn;  // a transfer half made
  c.ackedMoves = std::max(c.ackedMoves, exp);
  c.lastAckedSeq = std::max(c.lastAckedSeq, seq);
  c.nextSeq = c.lastAckedSeq + 1;
  return out;
}

// Sends changes, kInFlight at a time, until the server goes away.
void busy(GameLink& link, Client& c) {
  // Answers are matched to requests by position, oldest first, so this depends on the server
  // answering in the order of sending.
  std::deque<std::pair<bool, std::int64_t>> waiting;  // (is a move, its seq)
  int sent = 0;
  auto sendNext = [&] {
    Object params;
    // Moves and config changes alternate, beginning with a move, so a kill can fall among both
    // kinds of write.
    bool move = sent++ % 2 == 0;
    if (move) {
      params.putInt("exp", 1).putInt("id", 1);
      waiting.emplace_back(true, 0);
      return link.sendCommand("TransmissionExpToMonster", params);
    }
    std::int64_t seq = c.nextSeq++;
    params.putInt("mute", 0).putLong("seq", seq);
    waiting.emplace_back(false, seq);
    return link.sendCommand("UpdateUserConfig", params);
  };
  for (int i = 0; i < kInFlight; ++i)
    if (!sendNext()) return;
  while (true) {
    // Five seconds of silence also give nullopt and end the loop, just as a closed connection
    // does.
    auto m = link.receive(5000);
    if (!m) return;  // killed
    auto* ext = std::get_if<proto::ExtensionResponse>(&*m);
    if (!ext || waiting.empty() || ext->params.getInt("stts") != 1) continue;
    auto [move, seq] = waiting.front();
    waiting.pop_front();
    if (move) {
      ++c.ackedMoves;
    } else {
      c.lastAckedSeq = std::max(c.lastAckedSeq, seq);
    }
    ++c.acked;
    // One new change for each acknowledged one keeps the number in flight constant.
    if (!sendNext()) return;
  }
}

}  // namespace

bool crashes(const CampaignOptions& o) {
  const int kills = o.kills > 0 ? o.kills : (o.quick ? 5 : 1000);
  CampaignRun run(o, "crash: kill -9 under " + std::to_string(kClients) + " busy clients");
  ServerProcess& server = run.server();
  // Limits this high leave the pace to the server's answers rather than to its rate limiter.
  const std::string settings =
      R"({"zone": "Quorvent", "requests_per_second": 100000, "request_burst": 100000})";
  std::vector<Client> clients(kClients);
  for (int i = 0; i < kClients; ++i)
    clients[static_cast<std::size_t>(i)].name = "crash-" + std::to_string(i) + "_Android";

  // The profiles, then a large store of experience to move, written while no server runs.
  std::string error = server.start(settings);
  for (Client& c : clients) {
    GameLink link;
    if (error.empty()) error = link.connect(server.gamePort(), "127.0.0.1");
    if (error.empty() && !link.login(c.name).ok) error = "cannot create " + c.name;
  }
  server.stop();
  if (error.empty() && !sql(server.db(), "UPDATE users SET exp_storage = 1000000000")) {
    error = "cannot set the storage";
  }
  if (!error.empty()) {
    std::printf("  %s\n", error.c_str());
    return run.finish(false);
  }

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(10, 300);
  long acknowledged = 0;
  long lost = 0;
  long torn = 0;
  long badIntegrity = 0;
  long failures = 0;
  std::string firstFailure;
  auto begin = Clock::now();
  // One round more than there are kills: with 5 kills, rounds 0 to 4 end in a kill and round 5
  // only verifies what the last one left. A failure ends the loop, while losses are added up and
  // the rounds go on.
  for (int round = 0; round <= kills && failures == 0; ++round) {
    error = server.start(settings);
    if (!error.empty()) {
      ++failures;
      firstFailure = error;
      break;
    }
    // Each thread touches only the entries at its own index, and the totals are read after the
    // joins, so no lock is needed.
    std::vector<Check> checks(kClients);
    std::vector<std::unique_ptr<GameLink>> links;
    for (int i = 0; i < kClients; ++i) {
      links.push_back(std::make_unique<GameLink>());
      std::string e = links.back()->connect(server.gamePort(), "127.0.0.1");
      if (!e.empty()) checks[static_cast<std::size_t>(i)].error = e;
    }
    std::vector<std::thread> threads;
    // Counts the clients done with verify(), so that a kill falls among changes and not in the
    // middle of a check. A client with an error counts too, or the wait below would never end.
    std::atomic<int> ready{0};
    for (int i = 0; i < kClients; ++i) {
      threads.emplace_back([&, i] {
        auto& check = checks[static_cast<std::size_t>(i)];
        Client& c = clients[static_cast<std::size_t>(i)];
        if (check.error.empty()) check = verify(*links[static_cast<std::size_t>(i)], c);
        // Cleared even when verify() fails or is skipped; otherwise the last round's changes would
        // be added to the total again.
        c.acked = 0;
        ++ready;
        if (round < kills && check.error.empty()) busy(*links[static_cast<std::size_t>(i)], c);
      });
    }
    while (ready < kClients)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (round < kills) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      // Losing the server makes receive() in busy() return nullopt, which lets the threads be
      // joined.
      server.kill();
    } else {
      server.stop();  // the last round only checks
    }
    for (auto& t : threads)
      t.join();
    for (int i = 0; i < kClients; ++i) {
      const Check& check = checks[static_cast<std::size_t>(i)];
      lost += check.lost;
      torn += check.torn;
      if (!check.error.empty() && failures++ == 0) firstFailure = check.error;
      acknowledged += clients[static_cast<std::size_t>(i)].acked;
    }
    // Read between this round's end and the next start, before a new server opens the database.
    std::string verdict = integrity(server.db());
    if (verdict != "ok" && badIntegrity++ == 0 && firstFailure.empty()) {
      firstFailure = "integrity_check: " + verdict;
    }
    if (kills >= 100 && round > 0 && round % 100 == 0) {
      std::printf("  ... %d kills, %ld acknowledged changes, %ld lost\n", round, acknowledged,
                  lost);
      std::fflush(stdout);
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  std::printf(
      "  kills %d, acknowledged changes %ld, lost %ld, transfers torn %ld, "
      "integrity_check not ok %ld, in %.1f s\n",
      kills, acknowledged, lost, torn, badIntegrity, seconds);
  if (failures) std::printf("  failures %ld (first: %s)\n", failures, firstFailure.c_str());
  // A run in which nothing was acknowledged has tested nothing, so it does not pass.
  bool held = lost == 0 && torn == 0 && badIntegrity == 0 && failures == 0 && acknowledged > 0;
  // The last round started and stopped the server itself: start it once more for finish().
  server.start(settings);
  return run.finish(held);
}

}  // namespace qv::attack
