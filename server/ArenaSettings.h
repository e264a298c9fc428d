#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qv::server {

// The arena's settings: the "arena_*" keys of the settings file.
struct ArenaSettings {
  // Matchmaking: two players are paired when their ratings differ by no more than the window of
  // each; a window starts at `ratingWindow` and grows by `ratingWindowGrowth` per second of
  // waiting, up to `ratingWindowMax`.
  std::int32_t ratingWindow = 100;
  std::int32_t ratingWindowGrowth = 10;
  std::int32_t ratingWindowMax = 1000;
  // How often the queue and the matches' deadlines are looked at.
  std::int32_t tickMs = 1000;
  // A player whose connection is lost mid-match has this long to log in again; past it the
  // opponent wins.
  std::int32_t graceSeconds = 30;
  // After the first report of a result, how long the other player's report is waited for.
  std::int32_t reportWaitSeconds = 30;
  // A match still running after this long ends with no result.
  std::int32_t matchMaxSeconds = 3600;
  // How long an ended match's answers are kept for a repeated report.
  std::int32_t keepAnswersSeconds = 600;
  // Rating: the K factor of the Elo rule.
  std::int32_t eloK = 32;
  // Experience per team monster the player owns: won, and lost or drawn.
  std::int32_t winExp = 60;
  std::int32_t loseExp = 20;
  // Colours in "MatchArena", in each answer of "GetMoreTypeBoard", and at most per player.
  std::int32_t firstColours = 200;
  std::int32_t moreColours = 200;
  std::int32_t maxColours = 20000;
  // Relayed steps kept per match; past it steps are refused.
  std::int32_t maxSteps = 10000;
  // Steps only from the player whose turn it is. Off only for load tests, where both players of
  // a pair draw at once.
  bool checkTurns = true;
  // The server keeps its own copy of every match on the rules core, applies each relayed link
  // to it, compares the devices' hashes with it and pays its result. Off: the players' agreeing
  // reports decide (for measuring what the copy costs).
  bool referee = true;
  // Tests and load runs only: every match gets this seed (0: a seed from the system's entropy
  // for each match).
  std::uint64_t testSeed = 0;
};

// Applies one "arena_*" key of the settings file. "" on success, else the error text; `known`
// false when the key is not one of the arena's.
std::string applyArenaSetting(const std::string& key, const nlohmann::json& value,
                              ArenaSettings& settings, bool& known);
// The settings as a whole make sense ("" when they do).
std::string checkArenaSettings(const ArenaSettings& settings);

}  // namespace qv::server
