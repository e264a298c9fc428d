#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Records.h"
#include "protocol/Object.h"
#include "server/ArenaRandom.h"
#include "server/ArenaReferee.h"
#include "server/ArenaSettings.h"
#include "server/ArenaStep.h"

namespace qv::server {

// A monster the arena can field: its id and colour (branch), from the monster records.
struct ArenaMonster {
  std::int32_t id = 0;
  std::int32_t branch = 0;
};

// One running arena match: its two players, the team both sides field, the one colour sequence
// of its board (a function of the match seed) with each player's place in it, the turn, and
// every relayed step in order. The referee sees each accepted step and gives the result.
// I/O thread only.
class ArenaMatch {
 public:
  static constexpr int kTeamSize = 5;

  struct Player {
    std::int64_t userId = 0;
    std::int32_t sfsId = 0;                // the current connection (the last one while away)
    std::vector<std::int32_t> pastSfsIds;  // earlier connections of this match
    bool present = true;
    std::int64_t leftAt = 0;  // server time when the connection was lost
    std::int32_t dealt = 0;   // colours given to this player so far
    std::optional<ArenaClaim> claim;
    bool claimChecked = false;  // its report was held against the referee's board
    bool waiting = false;       // reported; its answer is not sent yet
    bool delivered = false;     // the result has reached this player (answer or push)
    proto::Object answer;       // the result for this player once the match has ended
  };
  enum class State { Running, Settling, Ended };
  struct RecordedStep {
    std::uint8_t side;
    ArenaStep step;
  };

  // Makes the match's referee once the match knows its seed, team, levels and first mover.
  using RefereeMaker = std::function<std::unique_ptr<ArenaReferee>(ArenaMatch&)>;
  using Levels = std::array<std::int32_t, kTeamSize>;

  // What the store said when the match was made: each side's levels of the team monsters (0: not
  // owned) and the records the match is played on (nothing: the referee has no board).
  struct Start {
    std::array<Levels, 2> levels{};
    std::shared_ptr<const qv::rules::Records> records;
  };

  // The team and the first mover come from the seed; `players` in the order of the queue.
  ArenaMatch(std::int64_t id, std::uint64_t seed, const std::vector<ArenaMonster>& monsters,
             std::array<Player, 2> players, std::int64_t now, const ArenaSettings& settings,
             Start start, const RefereeMaker& referee);

  // The team of a seed: five monsters in a seeded order, of as many colours as there are (one
  // of each colour first); the colours of the board are the team's. Also the side that moves
  // first. False when there are fewer than five monsters.
  static bool pickTeam(std::uint64_t seed, const std::vector<ArenaMonster>& monsters,
                       std::vector<ArenaMonster>& team, int& firstSide);

  std::int64_t id() const { return id_; }
  std::uint64_t seed() const { return seed_; }
  const std::vector<std::int32_t>& teamIds() const { return teamIds_; }
  const std::vector<std::int32_t>& colours() const { return colours_; }
  const Levels& levels(int side) const { return start_.levels[static_cast<std::size_t>(side)]; }
  const std::shared_ptr<const qv::rules::Records>& records() const { return start_.records; }
  std::int64_t startedAt() const { return startedAt_; }
  Player& player(int side) { return players_[static_cast<std::size_t>(side)]; }
  const Player& player(int side) const { return players_[static_cast<std::size_t>(side)]; }
  // 0 or 1; -1 when the profile does not play here.
  int sideOf(std::int64_t userId) const;
  int firstSide() const { return firstSide_; }
  // Whose turn it is now: the first mover's, passed on by every eaten link.
  int turnSide() const { return turnSide_; }

  State state = State::Running;
  std::int64_t firstReportAt = 0;  // 0: nobody has reported yet
  std::int64_t decidedAt = 0;      // when the referee's own board decided the match (0: not yet)
  // Per side, the highest move whose hash mismatch was logged (each is logged and resynchronised
  // once).
  std::array<std::int32_t, 2> mismatchLogged{};

  // The colour at `index` of the match's one sequence (the board's refills draw from it).
  std::int32_t colourAt(std::int32_t index);
  // The next `count` colours of the sequence at `side`'s place in it, joined by "_"; fewer
  // (maybe none) once the player has had `maxColours`.
  std::string deal(int side, std::int32_t count);
  // The "MatchArena" push for `side`: at the start, or after a re-login (`resume`), when it also
  // carries the steps so far and every colour the player has been dealt.
  proto::Object matchPush(int side, bool resume);

  // A step of `side`, checked against the match (the turn, a drag's order, the step limit) and
  // by the referee, and recorded; "" when accepted, else why not (`byReferee`: the referee's
  // board refused it).
  std::string step(int side, const ArenaStep& step, bool* byReferee = nullptr);
  const std::vector<RecordedStep>& steps() const { return steps_; }

  std::array<std::optional<ArenaClaim>, 2> claims() const {
    return {players_[0].claim, players_[1].claim};
  }
  std::optional<ArenaOutcome> outcome() const { return referee_->outcome(claims()); }
  const ArenaReferee& referee() const { return *referee_; }

 private:
  std::string joined(std::int32_t from, std::int32_t to);

  const ArenaSettings& settings_;
  std::int64_t id_;
  std::uint64_t seed_;
  std::int64_t startedAt_;
  std::array<Player, 2> players_;
  std::vector<std::int32_t> teamIds_;
  std::vector<std::int32_t> colours_;  // the team's colours, ascending
  int firstSide_ = 0;
  int turnSide_ = 0;
  ArenaRandom colourStream_;
  std::vector<std::int8_t> sequence_;  // colours drawn so far, as indices into colours_
  std::vector<RecordedStep> steps_;
  std::array<bool, 2> dragOpen_{};
  Start start_;
  std::unique_ptr<ArenaReferee> referee_;
};

}  // namespace qv::server
