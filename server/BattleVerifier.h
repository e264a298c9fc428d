#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Battle.h"
#include "game/rules/Records.h"
#include "protocol/BattleJournal.h"
#include "protocol/Object.h"
#include "server/Store.h"

namespace qv::server {

// What a report claims about the end of its battle.
struct ReportedEnd {
  bool win = false;
  std::optional<std::int32_t> turn;         // "turn": the moves used
  std::optional<std::int32_t> totalRemove;  // "total_remove": the tiles removed
};

// A journal played again on the battle's seed, party and records.
struct ReplayVerdict {
  std::string refusal;  // why the report cannot be paid; empty when the replay played through
  qv::rules::BattleResult result;
  std::int64_t micros = 0;  // time the replay took on the calling (store) thread
  bool ok() const { return refusal.empty(); }
};

// The server's check of a reported campaign battle: the journal the client played is replayed
// through the battle rules (qv::rules::replayJournal) with the seed the server issued and the
// records the battle was started on; a report is paid only for what that replay earned. Plain
// functions over plain data (no store, no clock), so that they can be fuzzed alone.
class BattleVerifier {
 public:
  BattleVerifier() = delete;

  // The longest link the wire may carry: the cells a drag visits, a cell visited again counted
  // again (going back over the link moves tiles to its end), as the rules accept them.
  static constexpr std::size_t kMaxLinkCells = 512;

  // The most moves a battle of this node can take, as the rules count them: twice the move
  // limit plus the bosses.
  static std::size_t maxMoves(const CampaignConfig& node);

  // The journal of a report, bounded by the node's move count and kMaxLinkCells before
  // anything is allocated. Nothing when the report carries none; `error` set when it is bad.
  static std::optional<std::vector<qv::rules::Link>> readJournal(const proto::Object& params,
                                                                 const CampaignConfig& node,
                                                                 std::string* error);

  static qv::rules::BattleSetup setupOf(const OpenBattleRow& battle);

  // Replays the journal; a refusal when a move does not play ("move 3: ...") or the battle
  // cannot start.
  static ReplayVerdict replay(const qv::rules::Records& records, const OpenBattleRow& battle,
                              const std::vector<qv::rules::Link>& journal);

  // Why a finished battle's report does not say what its replay says ("" when it does).
  static std::string compareEnd(const qv::rules::BattleResult& replayed,
                                const ReportedEnd& reported);
  // Why the journal so far does not kill the boss at 1-based position `boss` ("" when it does).
  static std::string compareBossDeath(const qv::rules::BattleResult& replayed, std::int32_t boss);

  // The wire form of a journal (the game's and the tests' side of the same form).
  static std::vector<proto::BattleJournal::Link> toWire(const std::vector<qv::rules::Link>& links);
};

}  // namespace qv::server
