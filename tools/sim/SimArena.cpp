/*
 * Plays arena matches by stepping two bots alternately in one thread, then compares the state
 * hashes each recorded per move. When the options name a user, a single bot plays instead and its
 * log lines are printed as they come. Both paths reduce the outcome to an exit status that is 0
 * only without failures, resyncs or refused links, and for pairs only with equal hashes. A bot
 * that cannot start ends the whole run, while a match that goes wrong later is counted and the
 * next one still runs.
 */
#include "tools/sim/SimArena.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "protocol/Commands.h"
#include "tools/sim/ArenaBot.h"

namespace qv::sim {
namespace key = proto::key;
namespace {

// Sixteen zero-padded digits plus the terminator fill the 17 bytes: 255 becomes 00000000000000ff.
std::string hashText(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

ArenaBot::Options botOptions(const SimArenaOptions& o, const std::string& user,
                             std::uint64_t seed) {
  ArenaBot::Options b;
  b.host = o.host;
  b.port = o.port;
  b.user = user;
  b.zone = o.zone;
  b.seed = seed;
  b.randomLinks = o.randomLinks;
  b.cancelEvery = o.cancelEvery;
  return b;
}

std::string result(const ArenaBot& bot) {
  if (!bot.answer()) return "no answer";
  const proto::Object& a = *bot.answer();
  // Any status other than 1 reads as "did not win", not only a defeat.
  std::string out = a.getInt(key::kStatusGame) == 1 ? "won" : "did not win";
  out += " (elo " + std::to_string(a.getInt(key::kElo)) + ", change " +
         std::to_string(a.getInt(key::kEloChange)) + ")";
  if (a.has(key::kReason)) out += " reason " + a.getString(key::kReason);
  return out;
}

// One bot, every move printed as it happens (a process that may be killed and started again).
int runOne(const SimArenaOptions& o, std::ostream& out, std::ostream& err) {
  ArenaBot::Options b = botOptions(o, o.user, o.seed);
  b.wrongHashAtMove = o.wrongHashAtMove;
  ArenaBot bot(b);
  // std::endl flushes every line, so what was logged is already out if the process is killed.
  bot.onLog = [&out](const std::string& line) { out << line << std::endl; };
  std::string error;
  if (!bot.start(&error)) {
    err << "quorvent-sim: " << error << "\n";
    return 1;
  }
  bot.play(o.timeoutSeconds);
  // play() returning says nothing about success, since it also comes back on the time limit; the
  // phase decides.
  if (bot.phase() != ArenaBot::Phase::Done) {
    err << "quorvent-sim: " << bot.failure() << "\n";
    return 1;
  }
  out << "result: " << result(bot) << "; moves " << bot.moveCount() << ", hash "
      << hashText(bot.stateHash()) << ", resyncs " << bot.resyncs() << std::endl;
  return bot.resyncs() == 0 && bot.refusedLinks() == 0 ? 0 : 1;
}

}  // namespace

int runArena(const SimArenaOptions& o, std::ostream& out, std::ostream& err) {
  if (!o.user.empty()) return runOne(o, out, err);
  int failed = 0;
  long long totalMoves = 0, totalAgreed = 0;
  for (int i = 0; i < o.matches; ++i) {
    const std::string base = "arena-" + std::to_string(o.seed) + "-" + std::to_string(i);
    // The offset in the second bot's seed keeps the pair from choosing alike: seed 1, match 0
    // gives 2 and 1000005.
    ArenaBot::Options ao = botOptions(o, base + "-a_Sim", o.seed * 2 + std::uint64_t(i));
    ao.wrongHashAtMove = o.wrongHashAtMove;
    ArenaBot a(ao);
    ArenaBot b(botOptions(o, base + "-b_Sim", o.seed * 2 + 1000003u + std::uint64_t(i)));
    std::string error;
    if (!a.start(&error) || !b.start(&error)) {
      err << "quorvent-sim: match " << i + 1 << ": " << error << "\n";
      return 1;
    }
    // The clock starts after both bots have started, so their start-up does not use up the match's
    // time.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<long long>(o.timeoutSeconds * 1000));
    auto busy = [](const ArenaBot& bot) {
      return bot.phase() != ArenaBot::Phase::Done && bot.phase() != ArenaBot::Phase::Failed;
    };
    // A bot that is done or failed is no longer stepped, while the other goes on until it ends too
    // or the deadline passes.
    while ((busy(a) || busy(b)) && std::chrono::steady_clock::now() < deadline) {
      if (busy(a)) a.step(1);
      if (busy(b)) b.step(1);
    }
    // Only moves recorded by both can be compared. With 12 and 11 moves the line may read 11/11
    // agreed, yet the unequal counts below still make the match a fault.
    const std::size_t moves = std::min(a.moves().size(), b.moves().size());
    std::size_t agreed = 0;
    for (std::size_t m = 0; m < moves; ++m)
      agreed += a.moves()[m].hash == b.moves()[m].hash ? 1 : 0;
    const bool ok = a.phase() == ArenaBot::Phase::Done && b.phase() == ArenaBot::Phase::Done &&
                    agreed == moves && a.moves().size() == b.moves().size() &&
                    a.resyncs() + b.resyncs() + a.refusedLinks() + b.refusedLinks() == 0;
    failed += ok ? 0 : 1;
    totalMoves += static_cast<long long>(moves);
    totalAgreed += static_cast<long long>(agreed);
    int reshuffles = 0;
    for (const ArenaBot::Move& m : a.moves())
      reshuffles += m.reshuffles;
    out << "match " << i + 1 << ": " << moves << " moves, hashes agreed " << agreed << "/" << moves
        << ", final hash " << hashText(a.stateHash()) << ", " << reshuffles << " reshuffles, "
        << a.cancelledDrags() + b.cancelledDrags() << " cancelled drags, " << a.coloursUsed()
        << " colours used; " << base << "-a " << result(a) << ", " << base << "-b " << result(b);
    for (const ArenaBot* bot : {&a, &b}) {
      if (bot->phase() == ArenaBot::Phase::Failed) out << "; failed: " << bot->failure();
      if (bot->resyncs()) out << "; resynchronised " << bot->resyncs() << " time(s)";
      if (bot->refusedLinks()) out << "; " << bot->refusedLinks() << " links refused";
    }
    out << std::endl;
  }
  out << "total: " << o.matches << " matches, " << totalMoves << " moves, hashes agreed "
      << totalAgreed << "/" << totalMoves << ", " << failed << " with a fault\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace qv::sim
