#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/Message.h"
#include "protocol/Object.h"
#include "server/ArenaMatch.h"
#include "server/ArenaQueue.h"
#include "server/ArenaSettings.h"

namespace qv::server {

class ArenaRules;

// The server's arena on the I/O thread: the queue, the running matches, the relay of their
// steps, the players who lose their connection mid-match, and the results, which are paid in the
// store turn (ArenaRules) and answered after the commit.
//
// A match's life: both players searched ("SearchArena") and were paired; each got "MatchArena".
// Their steps go through here to the opponent, checked and recorded (ArenaMatch). A player whose
// connection is lost has `graceSeconds` to log in again; the opponent is told both ways
// ("ArenaOpponentLeft", "ArenaOpponentBack"), and the one who comes back gets "MatchArena" again
// with the steps so far. The referee gives the result from what it saw and what the players
// reported ("UpdateAfterArenaGame"); each player's report is answered once, a repeat gets the
// same answer. The server ends a match itself when a player does not come back (the other
// wins), when the second report does not come, or when the match runs too long, and tells the
// players it can reach ("ArenaMatchEnd").
class Arena {
 public:
  using Clock = std::function<std::int64_t()>;  // server time in seconds
  using SeedSource = std::function<std::uint64_t()>;
  // Runs `work` on the store thread inside the open transaction (a savepoint of its own), then
  // `then` on the I/O thread once the transaction has committed; false when the work or the
  // commit failed (nothing of it is kept).
  using StoreTurn = std::function<void(const std::string& what, std::function<bool()> work,
                                       std::function<void(bool committed)> then)>;
  using RefereeMaker = ArenaMatch::RefereeMaker;

  // What the referees found since start (the server's counters and its log).
  struct Stats {
    std::size_t hashesAgreed = 0;     // device hashes equal to the server's board
    std::size_t hashMismatches = 0;   // device hashes that differed (each logged once)
    std::size_t resyncs = 0;          // "MatchArena" resume pushes to a device that differed
    std::size_t linksRefused = 0;     // eaten links the server's board refused
    std::size_t claimsOverruled = 0;  // reports that disagreed with the server's board
    bool operator==(const Stats&) const = default;
  };

  struct Hooks {
    std::function<void(std::int32_t sfsId, const proto::Message& message)> send;
    // A refused request or message: the error message to the connection, logged.
    std::function<void(std::int32_t sfsId, const std::string& reason)> refuse;
    StoreTurn storeTurn;
  };

  // `rules` is used only inside store turns. An empty seed source draws seeds from the operating
  // system's entropy; an empty referee maker takes the players' agreeing reports.
  Arena(const ArenaSettings& settings, std::vector<ArenaMonster> monsters, ArenaRules* rules,
        Clock clock, Hooks hooks, SeedSource seeds = {}, RefereeMaker referees = {});
  ~Arena();

  // False when the records hold fewer than five monsters: no match can be made.
  bool open() const { return monsters_.size() >= ArenaMatch::kTeamSize; }
  static bool isArenaCommand(const std::string& cmd);

  // A profile logged in on a connection (its rating as the login read it). A player of a match
  // in progress takes it up again.
  void onLogin(std::int32_t sfsId, std::int64_t userId, std::int32_t elo);
  // A logged-in connection closed (disconnect or logout).
  void onDisconnect(std::int32_t sfsId, std::int64_t userId);
  void onCommand(std::int32_t sfsId, std::int64_t userId, const std::string& cmd,
                 const proto::Object& params);
  void onPrivateMessage(std::int32_t sfsId, std::int64_t userId,
                        const proto::PrivateMessageSend& message);
  // Pairs the queue and ends matches past their deadlines; the server calls it every
  // `tickMs`.
  void tick();

  std::size_t waiting() const { return queue_.size(); }
  const Stats& stats() const { return stats_; }
  std::size_t running() const { return byUser_.size() / 2; }

 private:
  using MatchPtr = std::shared_ptr<ArenaMatch>;

  void search(std::int32_t sfsId, std::int64_t userId);
  void moreColours(std::int32_t sfsId, std::int64_t userId);
  void report(std::int32_t sfsId, std::int64_t userId, const proto::Object& params);
  void answer(std::int32_t sfsId, const std::string& cmd, proto::Object params);
  // Pairs two players: the store reads their levels of the team, then the match starts.
  void start(const ArenaQueue::Pair& pair);
  void begin(std::int64_t id, std::uint64_t seed, std::array<ArenaMatch::Player, 2> players,
             ArenaMatch::Start start);
  // A device's hash after a move, against the referee's board: logged, counted, and a device that
  // differs is sent the match again (its board is rebuilt from the steps).
  void compare(const MatchPtr& match, int side, const ArenaHash& hash);
  void resync(const MatchPtr& match, int side);
  // Pays `outcome`; `reasons` (per side, may be "") go into the answers and the pushes.
  void settle(const MatchPtr& match, ArenaOutcome outcome, std::array<std::string, 2> reasons);
  void settled(const MatchPtr& match, bool committed, const std::array<proto::Object, 2>& answers,
               const std::array<std::string, 2>& reasons);
  void checkDeadlines(const MatchPtr& match, std::int64_t now);
  // The result when the other side did not come back in time.
  static ArenaOutcome forfeit(int stayed, const std::optional<ArenaClaim>& claim);
  MatchPtr matchOf(std::int64_t userId) const;

  const ArenaSettings& settings_;
  std::vector<ArenaMonster> monsters_;
  ArenaRules* rules_;
  Clock clock_;
  Hooks hooks_;
  SeedSource seeds_;
  RefereeMaker referees_;
  ArenaQueue queue_;
  Stats stats_;
  std::unordered_map<std::int64_t, std::int32_t> online_;  // profile -> its connection now
  std::set<std::int64_t> starting_;  // paired; the store is reading their levels
  std::int64_t nextMatchId_ = 1;
  std::unordered_map<std::int64_t, MatchPtr> byUser_;  // matches not ended yet, by profile
  std::map<std::int64_t, MatchPtr> matches_;           // the same, by id (deadlines in order)
  struct Ended {
    MatchPtr match;
    std::int64_t until;
  };
  std::unordered_map<std::int64_t, Ended> ended_;           // each profile's last ended match
  std::unordered_map<std::int64_t, std::int32_t> ratings_;  // by profile, for matchmaking
};

}  // namespace qv::server
