#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/ArenaLinkBuilder.h"
#include "game/rules/Board.h"
#include "game/rules/Records.h"
#include "game/rules/Rng.h"
#include "protocol/Message.h"
#include "protocol/Object.h"
#include "tools/sim/BotConnection.h"

namespace qv::rules {
class ArenaBattle;
}

namespace qv::sim {

// A program that plays the online arena through a real game server as a device does: it logs
// in with its own account (asking for the configuration records), searches, takes the match
// from "MatchArena", keeps its own copy of the match on the rules core, plays links the rules'
// LinkFinder picks when it is its turn (each sent as the client sends it: "SendArenaDataStart",
// a "SendArenaDataDrag" per cell, "SendArenaDataUp" with the move number and the state hash),
// applies the opponent's relayed links and answers each with "SendArenaDataHash", asks
// "GetMoreTypeBoard" as the client does (fewer than 100 colours left when its turn begins), and
// reports the result. A "MatchArena" with "arena_resume" (after a new login, or when the server
// found its board different) rebuilds the match from the steps. Links the protocol and the rules
// core only.
class ArenaBot {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string user;  // the account's user name (one profile per name)
    std::string zone = "Quorvent";
    std::uint64_t seed = 1;    // the bot's own choices (random links, which tiles to cancel)
    bool randomLinks = false;  // false: LinkFinder::longest; true: LinkFinder::random
    // Every this-many own turns, first a drag of two tiles that is cancelled (0: never).
    int cancelEvery = 0;
    // Test faults: a wrong state hash for this move (0: none); a report claiming a win sent
    // once this many links have been eaten (0: none).
    int wrongHashAtMove = 0;
    int forgeWinAtMove = 0;
    // Leave the match (close the connection, no report) once this many links have been eaten
    // (0: play to the end).
    int quitAtMove = 0;
    bool search = true;  // send "SearchArena" after the login
    // Messages a second the bot sends at most (the server drops requests past its limit, 50 a
    // second by default, and a dropped step would leave the boards different).
    double messagesPerSecond = 40;
  };

  // What the bot saw after each link eaten in its match.
  struct Move {
    int number = 0;  // 1-based
    int side = 0;    // who linked it (the match's side numbers)
    bool mine = false;
    std::uint64_t hash = 0;  // the core's state hash after it
    int cells = 0;
    int reshuffles = 0;  // reshuffles the move caused
  };

  enum class Phase { Idle, Searching, Playing, Reporting, Done, Failed };

  explicit ArenaBot(Options options);
  ~ArenaBot();
  ArenaBot(const ArenaBot&) = delete;
  ArenaBot& operator=(const ArenaBot&) = delete;

  // Connects, logs in and (when `search`) searches. False with a message.
  bool start(std::string* error);
  // Handles what has arrived within `waitMs` and plays when it may. The phase after it.
  Phase step(int waitMs);
  // Steps until the match is reported and answered (Done), fails, or `timeoutSeconds` pass.
  Phase play(double timeoutSeconds);
  // Drops the connection at once, as a killed process does.
  void drop();

  Phase phase() const { return phase_; }
  const std::string& failure() const { return failure_; }
  std::int32_t sfsId() const { return sfsId_; }
  int side() const { return mySide_; }
  // From the last "MatchArena": the team, and the opponent's levels of it.
  const std::vector<std::int32_t>& team() const { return team_; }
  const std::vector<std::int32_t>& opponentLevels() const { return opponentLevels_; }
  const std::vector<Move>& moves() const { return moves_; }
  std::uint64_t stateHash() const;
  int moveCount() const;
  // Colours the match has dealt this device and its core has used.
  int coloursDealt() const { return static_cast<int>(dealt_.size()); }
  int coloursUsed() const;
  int colourRequests() const { return colourRequests_; }
  int cancelledDrags() const { return cancelledDrags_; }
  // "MatchArena" resumes: after this bot's own login, and pushed while it was connected (the
  // server found its board different).
  int resumes() const { return resumes_; }
  int resyncs() const { return resyncs_; }
  // Links of the opponent that this bot's core refused (its board differed).
  int refusedLinks() const { return refusedLinks_; }
  // Refusals and errors the server sent.
  const std::vector<std::string>& serverErrors() const { return serverErrors_; }
  // The answer to the report (or "ArenaMatchEnd"), once it came.
  const std::optional<proto::Object>& answer() const { return answer_; }
  // The command the result came as: the answer of "UpdateAfterArenaGame", or "ArenaMatchEnd"
  // when the server ended the match before this bot's report.
  const std::string& answeredBy() const { return answeredBy_; }
  // Whose health ran out on this bot's board: [my side, the opponent's side].
  std::array<bool, 2> fell() const;
  // The core's board now, as rows of colours.
  std::string boardText() const;
  // Called with a line for each notable thing (the match, each move, resumes, the answer).
  std::function<void(const std::string&)> onLog;

 private:
  void handle(const proto::Message& message);
  void onMatch(const proto::Object& push);
  void onStep(const std::string& text, const proto::Object& data, int side, bool replaying);
  bool eaten(int side, const qv::rules::Link& link, bool replaying);
  void play();
  void sendStep(const char* text, proto::Object data);
  // Every message goes through here: paced to `messagesPerSecond`, a ping every 5 s.
  bool send(const proto::Message& message);
  void ping();
  void report(bool forged);
  void fail(const std::string& why);
  void log(const std::string& line);

  Options options_;
  BotConnection connection_;
  Phase phase_ = Phase::Idle;
  std::string failure_;
  std::int32_t sfsId_ = 0;
  std::shared_ptr<const qv::rules::Records> records_;
  std::map<std::int32_t, std::int32_t> myLevels_;  // monster id -> level, from the profile
  qv::rules::Rng rng_;

  // The match.
  std::int32_t opponent_ = 0;
  int mySide_ = 0;
  std::unique_ptr<qv::rules::ArenaBattle> core_;
  std::vector<std::int32_t> dealt_;
  std::vector<std::int32_t> team_;
  std::vector<std::int32_t> opponentLevels_;
  // Every step this bot sent in the match, in order. A "MatchArena" that resynchronises holds
  // the steps the server had when it was sent; those of ours that were on their way then are
  // applied again after it, as the server applies them after the push.
  std::vector<std::pair<std::string, proto::Object>> sent_;
  std::array<qv::rules::ArenaLinkBuilder, 2> drag_;  // the link being drawn, per side
  std::vector<Move> moves_;
  bool turnBegan_ = false;  // the turn just became this bot's (the colours are looked at)
  bool waitingColours_ = false;
  bool forged_ = false;
  int myTurns_ = 0;
  int colourRequests_ = 0;
  int cancelledDrags_ = 0;
  int resumes_ = 0;
  int resyncs_ = 0;
  int refusedLinks_ = 0;
  std::vector<std::string> serverErrors_;
  std::optional<proto::Object> answer_;
  std::string answeredBy_;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point tokensAt_{};
  std::chrono::steady_clock::time_point pingedAt_{};
  std::int32_t pings_ = 0;
};

}  // namespace qv::sim
