/*
 * Checks a reported campaign battle by replaying its journal on the rules core. `readJournal`
 * turns the wire form into links, `replay` runs them on the stored node, seed and party, and
 * `compareEnd` or `compareBossDeath` holds the result against what was reported. The comparisons
 * return an empty string for agreement, else a text saying what differs.
 */
#include "server/BattleVerifier.h"

#include <algorithm>
#include <chrono>

#include "game/rules/Replay.h"

namespace qv::server {
namespace {

namespace rules = qv::rules;

std::string bosses(std::int32_t n) {
  return std::to_string(n) + (n == 1 ? " boss" : " bosses");
}

}  // namespace

// Bounds the journal's length before it is replayed: a node with MaxTurn 30 and 3 bosses allows 63
// moves. A negative MaxTurn counts as 0.
std::size_t BattleVerifier::maxMoves(const CampaignConfig& node) {
  return static_cast<std::size_t>(std::max(0, node.MaxTurn)) * 2 + node.GetListBossId().size();
}

std::optional<std::vector<rules::Link>> BattleVerifier::readJournal(const proto::Object& params,
                                                                    const CampaignConfig& node,
                                                                    std::string* error) {
  auto read = proto::BattleJournal::read(params, maxMoves(node), kMaxLinkCells);
  if (!read) {
    // Nothing is returned both for a bad journal and for an absent one. Only the bad one writes
    // `error`, so the caller needs to pass in an empty string to tell them apart.
    if (error) *error = read.error().message;
    return std::nullopt;
  }
  if (!read->has_value()) return std::nullopt;
  std::vector<rules::Link> links;
  links.reserve((*read)->size());
  for (const proto::BattleJournal::Link& wire : **read) {
    rules::Link link;
    link.reserve(wire.size());
    for (const proto::BattleJournal::Cell& c : wire)
      link.push_back({c.column, c.row});
    links.push_back(std::move(link));
  }
  return links;
}

// The battle's own stored seed and party are used, so the replay does not depend on anything in
// the report.
rules::BattleSetup BattleVerifier::setupOf(const OpenBattleRow& battle) {
  rules::BattleSetup setup;
  setup.node = battle.node;
  setup.seed = battle.seed;
  for (const auto& [id, level] : battle.party)
    setup.party.push_back({id, level});
  return setup;
}

ReplayVerdict BattleVerifier::replay(const rules::Records& records, const OpenBattleRow& battle,
                                     const std::vector<rules::Link>& journal) {
  ReplayVerdict verdict;
  const auto start = std::chrono::steady_clock::now();
  rules::Result<rules::ReplayResult> replayed =
      rules::replayJournal(records, setupOf(battle), journal);
  // Taken before the refusal check, so a refused journal also reports the time it cost.
  verdict.micros = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
  if (!replayed) {
    // `result` stays unset on refusal; look at `refusal` before using it.
    verdict.refusal = "the journal does not replay: " + replayed.refusal().message;
    return verdict;
  }
  verdict.result = replayed->result;
  return verdict;
}

std::string BattleVerifier::compareEnd(const rules::BattleResult& r, const ReportedEnd& reported) {
  // Comes first because an unfinished battle has neither won nor lost, and the test below would
  // take it for a defeat.
  if (r.status == rules::BattleStatus::Playing) {
    return "the journal ends before the battle does (" + std::to_string(r.movesPlayed) +
           " moves, " + bosses(r.bossesKilled) + " killed)";
  }
  const bool won = r.status == rules::BattleStatus::Won;
  if (reported.win != won) {
    return std::string("the report says ") + (reported.win ? "win" : "defeat") +
           ", the replay ends in " + (won ? "a win" : "a defeat") + " (" +
           rules::endReasonName(r.reason) + ")";
  }
  // Turns and removed tiles are compared only when the report carries them; a report without them
  // is judged on win or defeat alone.
  if (reported.turn && *reported.turn != r.turnsUsed) {
    return "the report says " + std::to_string(*reported.turn) + " moves used, the replay " +
           std::to_string(r.turnsUsed);
  }
  if (reported.totalRemove && *reported.totalRemove != r.totalRemoved) {
    return "the report says " + std::to_string(*reported.totalRemove) +
           " tiles removed, the replay " + std::to_string(r.totalRemoved);
  }
  return "";
}

std::string BattleVerifier::compareBossDeath(const rules::BattleResult& r, std::int32_t boss) {
  // Having killed more bosses than reported is fine: with 2 killed, boss 1 and boss 2 pass and
  // boss 3 is refused.
  if (r.bossesKilled >= boss) return "";
  return "the journal so far kills " + bosses(r.bossesKilled) + ", not boss " +
         std::to_string(boss);
}

// The reverse of the conversion in `readJournal`: x goes back to column and y to row, with links
// and cells in the same order.
std::vector<proto::BattleJournal::Link> BattleVerifier::toWire(
    const std::vector<rules::Link>& links) {
  std::vector<proto::BattleJournal::Link> out;
  out.reserve(links.size());
  for (const rules::Link& link : links) {
    proto::BattleJournal::Link wire;
    wire.reserve(link.size());
    for (const rules::Cell& c : link)
      wire.push_back({c.x, c.y});
    out.push_back(std::move(wire));
  }
  return out;
}

}  // namespace qv::server
