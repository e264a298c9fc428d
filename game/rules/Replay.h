#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rules/Battle.h"
#include "game/rules/Records.h"
#include "game/rules/Result.h"

namespace qv::rules {

// A battle played again from its journal.
struct ReplayResult {
  BattleResult result;
  uint64_t startHash = 0;
  std::vector<uint64_t> moveHashes;  // after each move
};

// Plays the journal from the set-up: what the server does with a reported battle. A move the
// battle refuses (or a set-up that cannot start) gives the refusal, its message starting with
// "move N: " for the N-th move.
Result<ReplayResult> replayJournal(const Records& records, const BattleSetup& setup,
                                   const std::vector<Link>& journal);

// A battle as the client keeps it for a bug report (format in tools/sim/README.md).
struct ReplayFile {
  static constexpr int32_t kFormat = 1;

  BattleSetup setup;
  uint64_t recordsHash = 0;
  std::vector<Link> journal;
  BattleResult result;
  uint64_t startHash = 0;
  std::vector<uint64_t> moveHashes;
  std::string client;  // the app's version text, for people

  static ReplayFile of(const Battle& battle, uint64_t recordsHash);
  nlohmann::json toJson() const;
  static Result<ReplayFile> fromJson(const nlohmann::json& json);
};

// Where a replay first differs from its file: move 0 is the start, before any move.
struct ReplayCheck {
  bool recordsMatch = true;
  bool ok = true;
  int32_t move = -1;  // the first move whose state differs (-1: none)
  uint64_t expected = 0;
  uint64_t actual = 0;
  std::optional<Refusal> refusal;  // the battle refused a move of the journal, or the set-up
  std::string board;               // the board where it first differs, as text
  BattleResult result;             // as the replay ends
  bool resultMatches = true;
  int32_t movesChecked = 0;
};
ReplayCheck checkReplay(const Records& records, const ReplayFile& file);

}  // namespace qv::rules
