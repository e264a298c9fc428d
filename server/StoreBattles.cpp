// The store's open campaign battles and the records snapshots they were started on.
#include <nlohmann/json.hpp>

#include "server/Store.h"
#include "server/StoreQuery.h"

namespace qv::server {
namespace {

// Stores the party as a JSON array of pairs in party order, the shape partyOf reads back: ids 7
// and 2 at levels 3 and 10 become [[7,3],[2,10]], and an empty party becomes [].
std::string partyText(const OpenBattleRow& battle) {
  nlohmann::json party = nlohmann::json::array();
  for (const auto& [id, level] : battle.party)
    party.push_back({id, level});
  return party.dump();
}

// The party as stored; a text that is not one reads as no party (the replay then refuses).
std::vector<std::pair<std::int32_t, std::int32_t>> partyOf(const std::string& text) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  // With exceptions off, malformed text yields a discarded value, which is not an array and so
  // fails the next check instead of throwing.
  nlohmann::json party = nlohmann::json::parse(text, nullptr, false);
  if (!party.is_array()) return out;
  for (const auto& m : party) {
    // One bad entry drops the pairs already read too, so [[7,3],[2]] gives an empty party, not a
    // shortened one.
    if (!m.is_array() || m.size() != 2 || !m[0].is_number_integer() || !m[1].is_number_integer())
      return {};
    out.emplace_back(m[0].get<std::int32_t>(), m[1].get<std::int32_t>());
  }
  return out;
}

}  // namespace

// The upsert overwrites every column but user_id, so nothing of the player's earlier battle is
// mixed into the new one.
void Store::putOpenBattle(std::int64_t userId, const OpenBattleRow& battle) {
  StoreQuery q(db_, statement("INSERT INTO open_battles (user_id, node, seed, party, records_key,"
                              " issued_at) VALUES (?,?,?,?,?,?) ON CONFLICT (user_id) DO UPDATE"
                              " SET node=excluded.node, seed=excluded.seed, party=excluded.party,"
                              " records_key=excluded.records_key, issued_at=excluded.issued_at"));
  // SQLite integers are signed: the seed's 64 bits are kept as they are.
  q.bind(1, userId).bind(2, battle.node).bind(3, static_cast<std::int64_t>(battle.seed));
  q.bind(4, partyText(battle)).bind(5, battle.recordsKey).bind(6, battle.issuedAt);
  q.step();
}

std::optional<OpenBattleRow> Store::openBattle(std::int64_t userId) {
  StoreQuery q(db_, statement("SELECT node, seed, party, records_key, issued_at FROM open_battles"
                              " WHERE user_id = ?"));
  q.bind(1, userId);
  if (!q.step()) return std::nullopt;
  OpenBattleRow b;
  b.node = static_cast<std::int32_t>(q.integer(0));
  // Undoes the cast made in putOpenBattle: a seed with all 64 bits set is stored as -1 and comes
  // back unchanged.
  b.seed = static_cast<std::uint64_t>(q.integer(1));
  b.party = partyOf(q.text(2));
  b.recordsKey = q.text(3);
  b.issuedAt = q.integer(4);
  return b;
}

// Leaves the battle's records snapshot in place; the next putRecordsSnapshot drops it if no other
// battle uses it. Having no open battle is not an error.
void Store::removeOpenBattle(std::int64_t userId) {
  StoreQuery q(db_, statement("DELETE FROM open_battles WHERE user_id = ?"));
  q.bind(1, userId);
  q.step();
}

bool Store::hasRecordsSnapshot(const std::string& key) {
  StoreQuery q(db_, statement("SELECT 1 FROM battle_records WHERE key = ?"));
  q.bind(1, key);
  return q.step();
}

void Store::putRecordsSnapshot(const std::string& key, const std::string& snapshot,
                               std::int64_t now) {
  {
    // A key already present keeps its first text and stored_at. The cleanup below still runs.
    StoreQuery q(db_, statement("INSERT INTO battle_records (key, records, stored_at)"
                                " VALUES (?,?,?) ON CONFLICT (key) DO NOTHING"));
    q.bind(1, key).bind(2, snapshot).bind(3, now);
    q.step();
  }
  // A new snapshot means the records changed: older ones stay only while a battle needs them.
  StoreQuery q(db_, statement("DELETE FROM battle_records WHERE key <> ? AND key NOT IN"
                              " (SELECT records_key FROM open_battles)"));
  // Sparing this key lets a snapshot be stored before the battle that will refer to it. With A and
  // B stored and a battle open on A, putting C keeps A and C and drops B.
  q.bind(1, key);
  q.step();
}

std::optional<std::string> Store::recordsSnapshot(const std::string& key) {
  StoreQuery q(db_, statement("SELECT records FROM battle_records WHERE key = ?"));
  q.bind(1, key);
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

std::int64_t Store::recordsSnapshotCount() {
  StoreQuery q(db_, statement("SELECT COUNT(*) FROM battle_records"));
  return q.step() ? q.integer(0) : 0;
}

}  // namespace qv::server
