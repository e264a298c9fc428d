// Coverage-guided fuzzer for the server's battle verifier: journals (in the wire form, played on
// the board, or as raw cell codes) with seeds, nodes and parties, read and replayed as a report.
// A failed check aborts. Its kept inputs (corpus/verifier) are replayed by CTest in every build.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>

#include "game/rules/Replay.h"
#include "protocol/BattleJournal.h"
#include "protocol/Codec.h"
#include "server/BattleVerifier.h"

namespace qv::server::fuzz {
namespace {

namespace rules = qv::rules;
using proto::BattleJournal;

void check(bool condition) {
  if (!condition) std::abort();
}

// A campaign with every boss skill: the tutorial node, freeze + mud + walls, and the heal.
const rules::Records& fuzzRecords() {
  static const rules::Records records = rules::Records::fromJson(nlohmann::json::parse(R"([
 {"node":1,"list_boss_id":"1,2","max_turn":20,"gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}",
  "override_config":"{}"},
 {"node":2,"list_boss_id":"1,3,4","max_turn":12,"gift":"{\"exp_storage\":7,\"gold\":9}",
  "override_config":"{\"boss2\":{\"hp\":90,\"skill\":[{\"turn\":1}]}}"},
 {"node":3,"list_boss_id":"5","max_turn":6,"gift":"{\"gold\":1}","override_config":"{}"}])"),
                                                                 nlohmann::json::parse(R"([
 {"id":1,"hp":120,"skill_id":"1","damage":10,"branch":1},
 {"id":2,"hp":150,"skill_id":"2","damage":10,"branch":2},
 {"id":3,"hp":200,"skill_id":"4","damage":12,"branch":3},
 {"id":4,"hp":180,"skill_id":"10000","damage":8,"branch":4},
 {"id":5,"hp":3000,"skill_id":"3","damage":400,"branch":5}])"),
                                                                 nlohmann::json::parse(R"([
 {"id":1,"hp":100,"damage":10,"branch":1},{"id":2,"hp":100,"damage":10,"branch":2},
 {"id":3,"hp":100,"damage":10,"branch":3},{"id":4,"hp":100,"damage":10,"branch":4},
 {"id":5,"hp":100,"damage":10,"branch":5},{"id":6,"hp":100,"damage":10,"branch":6}])"),
                                                                 nlohmann::json::parse(R"([
 {"skill_id":1,"config":"{\"turn\":2,\"damage\":5}"},
 {"skill_id":2,"config":"{\"turn\":2,\"damage\":5}"},
 {"skill_id":3,"config":"{\"turn\":1,\"damage\":50,\"percent\":50}"},
 {"skill_id":4,"config":"{\"turn\":2,\"damage\":5,\"turn_remain\":2}"},
 {"skill_id":10000,"config":"{\"turn\":2}"}])"));
  return records;
}

// Reads the input from the front.
struct Bytes {
  std::span<const std::uint8_t> rest;
  std::uint8_t next() {
    if (rest.empty()) return 0;
    std::uint8_t b = rest.front();
    rest = rest.subspan(1);
    return b;
  }
};

OpenBattleRow battleOf(Bytes& in) {
  OpenBattleRow b;
  for (int i = 0; i < 8; ++i)
    b.seed = (b.seed << 8) | in.next();
  const std::uint8_t node = in.next();
  b.node = node % 8 == 7 ? 99 : 1 + node % 3;  // now and then a node the records lack
  const std::uint8_t party = in.next();
  const int count = party % 7;  // 0 (refused) to 6, monster 6 beyond the usual party
  for (int i = 0; i < count; ++i)
    b.party.emplace_back(i + 1, 1 + (party >> 3) % 20);
  return b;
}

// A verdict must hold together whatever the input.
void checkVerdict(const ReplayVerdict& v, const std::vector<rules::Link>& journal,
                  const CampaignConfig* node) {
  if (!v.ok()) return;
  const rules::BattleResult& r = v.result;
  check(r.movesPlayed == static_cast<std::int32_t>(journal.size()));
  check(r.bossesKilled >= 0 &&
        (!node || r.bossesKilled <= std::int32_t(node->GetListBossId().size())));
  check(r.expStorage >= 0 && r.gold >= 0 && r.totalRemoved >= 0);
  if (r.status == rules::BattleStatus::Won)
    check(node && r.bossesKilled == std::int32_t(node->GetListBossId().size()));
  ReportedEnd honest{r.status == rules::BattleStatus::Won, r.turnsUsed, r.totalRemoved};
  const std::string same = BattleVerifier::compareEnd(r, honest);
  check(same.empty() == (r.status != rules::BattleStatus::Playing));
  ReportedEnd flipped = honest;
  flipped.win = !honest.win;
  check(!BattleVerifier::compareEnd(r, flipped).empty());
  check(BattleVerifier::compareBossDeath(r, r.bossesKilled).empty());
  check(!BattleVerifier::compareBossDeath(r, r.bossesKilled + 1).empty());
}

void verifyObject(const proto::Object& report, const OpenBattleRow& battle) {
  const rules::Records& records = fuzzRecords();
  const CampaignConfig* node = records.findNode(battle.node);
  if (!node) return;  // the server refuses such a battle before reading its journal
  std::string why;
  auto journal = BattleVerifier::readJournal(report, *node, &why);
  if (!journal) return;
  check(journal->size() <= BattleVerifier::maxMoves(*node));
  for (const rules::Link& link : *journal)
    check(link.size() <= BattleVerifier::kMaxLinkCells);
  checkVerdict(BattleVerifier::replay(records, battle, *journal), *journal, node);
}

// Links grown on the board from the input: a start slot, then steps to same-colour neighbours
// (a few visits back over the link too), played as a client would. The journal of what played
// must replay to the very same battle.
void playAndReplay(Bytes& in, const OpenBattleRow& battle) {
  const rules::Records& records = fuzzRecords();
  auto started = rules::Battle::start(records, BattleVerifier::setupOf(battle));
  if (!started) {
    check(!BattleVerifier::replay(records, battle, {}).ok());
    return;
  }
  rules::Battle& b = started.value();
  while (!b.over() && !in.rest.empty()) {
    if (b.tutorialStep() != 0) {
      // The first node's guided links, as the game plays them.
      const bool first = b.tutorialStep() == 1;
      const bool played = b.apply(first ? rules::Link{{3, 2}, {4, 2}, {5, 2}}
                                        : rules::Link{{1, 2},
                                                      {2, 2},
                                                      {3, 1},
                                                      {4, 2},
                                                      {5, 2},
                                                      {5, 3},
                                                      {5, 2},
                                                      {6, 2},
                                                      {7, 1},
                                                      {7, 2}})
                              .ok();
      if (!played) break;
      continue;
    }
    const std::uint8_t start = in.next();
    const std::uint8_t length = in.next();
    rules::Link link;
    rules::Cell c{start % rules::HexGrid::kColumns, (start / rules::HexGrid::kColumns) % 6};
    link.push_back(c);
    for (int i = 0; i < 1 + length % 24; ++i) {
      const std::uint8_t step = in.next();
      const auto next = b.board().neighbours(c, true)[step % 6];
      if (step >= 0xF0 && link.size() > 1) {
        c = link[link.size() - 2];  // back over the link
      } else if (next.valid() && b.board().has(next) && b.board().has(c) &&
                 b.board().tile(next).colour == b.board().tile(c).colour) {
        c = next;
      } else {
        continue;
      }
      link.push_back(c);
    }
    (void)b.apply(link);  // a refused link changes nothing
  }
  // Through the wire form and back, then replayed.
  proto::Object report;
  BattleJournal::put(report, BattleVerifier::toWire(b.journal()));
  auto bytes = proto::encodeObject(report);
  check(bytes.ok());
  auto decoded = proto::decodeObject(*bytes);
  check(decoded.ok());
  std::string why;
  const CampaignConfig* node = records.findNode(battle.node);
  check(node != nullptr);
  auto journal = BattleVerifier::readJournal(*decoded, *node, &why);
  check(journal.has_value() && *journal == b.journal());
  ReplayVerdict v = BattleVerifier::replay(records, battle, *journal);
  check(v.ok());
  const rules::BattleResult r = b.result();
  check(v.result.status == r.status && v.result.reason == r.reason &&
        v.result.bossesKilled == r.bossesKilled && v.result.expStorage == r.expStorage &&
        v.result.gold == r.gold && v.result.movesPlayed == r.movesPlayed &&
        v.result.turnsUsed == r.turnsUsed && v.result.totalRemoved == r.totalRemoved);
  auto again = rules::replayJournal(records, BattleVerifier::setupOf(battle), *journal);
  check(again.ok() && again->moveHashes == b.moveHashes());
  checkVerdict(v, *journal, node);
  // One cell moved: replayed or refused, never anything else.
  if (!journal->empty()) {
    std::vector<rules::Link> spoilt = *journal;
    const std::uint8_t where = in.next();
    rules::Link& link = spoilt[where % spoilt.size()];
    link[(where >> 4) % link.size()].y += 1;
    checkVerdict(BattleVerifier::replay(records, battle, spoilt), spoilt, node);
  }
}

// Raw cell codes, 0xFF between links: codes off the board and links of any length.
void rawCells(Bytes& in, const OpenBattleRow& battle) {
  std::vector<proto::Object> links;
  std::vector<std::int32_t> cells;
  auto flush = [&] {
    proto::Object link;
    link.putIntArray(BattleJournal::kCells, cells);
    links.push_back(std::move(link));
    cells.clear();
  };
  while (!in.rest.empty()) {
    const std::uint8_t b = in.next();
    if (b == 0xFF) {
      flush();
    } else {
      cells.push_back(b == 0xFE ? -1 : b);
    }
  }
  flush();
  proto::Object report;
  report.putObjectArray(BattleJournal::kJournal, std::move(links));
  verifyObject(report, battle);
}

// Byte 0 picks what the rest is: a report object in the wire encoding (its "journal" read and
// replayed), links played on the board and then replayed (the replay must give exactly the
// battle that was played), or raw cell codes. Bytes 1-8 are the seed, byte 9 the node, byte 10
// the party.
void verifierInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  Bytes in{std::span<const std::uint8_t>(data, size)};
  const std::uint8_t mode = in.next() % 3;
  const OpenBattleRow battle = battleOf(in);
  if (mode == 0) {
    proto::Limits limits;
    limits.maxFrameBytes = 64 * 1024;
    auto report = proto::decodeObject(in.rest, limits);
    if (report) verifyObject(*report, battle);
  } else if (mode == 1) {
    if (battle.node != 99) playAndReplay(in, battle);
  } else {
    rawCells(in, battle);
  }
}

}  // namespace
}  // namespace qv::server::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::server::fuzz::verifierInput(data, size);
  return 0;
}
