// Campaign battles the server replays: the battle it opens with a fresh seed, and the reports
// it checks against the replay of their journal before paying anything.
#include <algorithm>
#include <cstdio>
#include <set>

#include "protocol/Commands.h"
#include "server/BattleVerifier.h"
#include "server/GameRules.h"
#include "server/ServerLog.h"

namespace qv::server {

namespace rules = qv::rules;
namespace cmd = proto::cmd;
namespace key = proto::key;
using proto::Object;

namespace {

constexpr std::int32_t kPartySize = 5;

std::int32_t clampInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Stores what a later replay needs: the seed, the key of the records in force now, and the party
// with its levels. Reports are judged against this row, so an editor's save or a monster upgrade
// made during the battle does not alter the replay's input. user.battleNode is not set here, yet
// battleOfReport refuses a report unless it equals the stored node.
void GameRules::openBattle(UserRow& user, std::int32_t node, std::uint64_t seed, std::int64_t now) {
  OpenBattleRow battle;
  battle.node = node;
  battle.seed = seed;
  battle.recordsKey = records_.snapshotKey();
  battle.issuedAt = now;
  // The campaign fields the player's monsters 1 to 5, at the levels the server holds.
  for (const MonsterRow& m : store_.monsters(user.id)) {
    if (m.id >= 1 && m.id <= kPartySize) battle.party.emplace_back(m.id, m.level);
  }
  if (!store_.hasRecordsSnapshot(battle.recordsKey)) {
    store_.putRecordsSnapshot(battle.recordsKey, records_.snapshot(), now);
  }
  store_.putOpenBattle(user.id, battle);
}

// Returns an empty string when row, records and node are all filled in; other text is the reason
// to refuse. After a refusal `out` may hold a row without records or node, so only the row may be
// used then, as refuseReport does.
std::string GameRules::battleOfReport(const UserRow& user, BattleOfReport& out) {
  out.row = store_.openBattle(user.id);
  if (!out.row || out.row->node != user.battleNode) {
    return "the server issued no seed for this battle (it was started before battles were "
           "replayed)";
  }
  out.records = archive_.find(store_, out.row->recordsKey);
  if (!out.records) {
    ServerLog::error("battle: the records snapshot " + out.row->recordsKey.substr(0, 12) +
                     " of an open battle is missing or unreadable");
    return "the records this battle was started on are no longer kept";
  }
  // The node points into out.records, so that shared pointer must be kept for as long as the node
  // is used.
  out.node = out.records->findNode(out.row->node);
  if (!out.node) return "node " + std::to_string(out.row->node) + " is not in the battle's records";
  return "";
}

// Writes nothing to the store and leaves the user as it was. `battle` may be null or have no row;
// the seed is then left out of the log line.
CommandOutcome GameRules::refuseReport(const UserRow& user, const std::string& command,
                                       const std::string& why, const BattleOfReport* battle) {
  std::string where = "node " + std::to_string(user.battleNode);
  if (battle && battle->row) {
    char seed[24];
    std::snprintf(seed, sizeof seed, "%016llx", static_cast<unsigned long long>(battle->row->seed));
    where += " seed " + std::string(seed);
  }
  // Every refused report is logged: it is a bug in a client or someone forging results.
  ServerLog::warning("battle: account " + user.nameHash.substr(0, 12) + " " + where + ": " +
                     command + " refused, nothing paid: " + why);
  CommandOutcome out;
  out.refused = true;
  out.answer.putInt(key::kStatus, 0).putString(key::kError, command + " refused: " + why);
  if (command == cmd::kUpdateAfterWinBoss) {
    // The client's end-of-battle popup still finds what it reads.
    out.answer.putInt(key::kCurrentNode, user.node).putObjectArray(key::kListExpGain, {});
  }
  return out;
}

// Needs a battle that battleOfReport filled without a refusal, since row, records and node are
// dereferenced here. The user is changed only after the replay has confirmed the death.
CommandOutcome GameRules::verifiedBossDeath(UserRow& user, const BattleOfReport& battle,
                                            const std::vector<rules::Link>& journal) {
  const char* command = cmd::kUpdateAfterBossDie;
  const auto bossCount = static_cast<std::int32_t>(battle.node->GetListBossId().size());
  if (user.bossesDied >= bossCount) {
    return refuseReport(
        user, command,
        "every boss of node " + std::to_string(battle.row->node) + " has already been counted",
        &battle);
  }
  // The report is taken to be about the next uncounted boss: with one death already counted, the
  // journal has to bear out boss 2.
  const std::int32_t boss = user.bossesDied + 1;
  ReplayVerdict verdict = BattleVerifier::replay(*battle.records, *battle.row, journal);
  std::string why =
      verdict.ok() ? BattleVerifier::compareBossDeath(verdict.result, boss) : verdict.refusal;
  if (!why.empty()) return refuseReport(user, command, why, &battle);

  // Every boss's death earns the same share of the node's stored experience.
  const rules::BattleResult& r = verdict.result;
  // Whole-number division drops the remainder: 100 stored over 3 kills gives 33 each. No kills
  // gives 0 rather than a division by zero.
  const std::int64_t share = r.bossesKilled > 0 ? r.expStorage / r.bossesKilled : 0;
  user.bossesDied = boss;
  const std::int64_t before = user.expStorage;
  if (user.expStorage < kMaxExpStorage && share > 0) {
    user.expStorage = std::min(kMaxExpStorage, user.expStorage + share);
  }
  // Only what fitted under the cap is recorded: from 9950, a share of 100 raises the storage to
  // 9999 and the gain by 49.
  user.battleStorageGain += user.expStorage - before;
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1).putLong(key::kExpStorage, user.expStorage);
  return out;
}

// The client's result is compared with the replay, not paid as claimed: win and gold come from the
// replay, experience from the records the battle was started on. No field of the user changes
// until the checks have passed.
CommandOutcome GameRules::verifiedEnd(UserRow& user, const BattleOfReport& battle,
                                      const std::vector<rules::Link>& journal,
                                      const proto::Object& params) {
  const char* command = cmd::kUpdateAfterWinBoss;
  ReportedEnd reported;
  reported.win = params.getBool(key::kIsWin);
  if (params.has(key::kTurn)) reported.turn = params.getInt(key::kTurn);
  if (params.has(key::kTotalRemove)) reported.totalRemove = params.getInt(key::kTotalRemove);
  const std::vector<std::int32_t>& listed = params.getIntArray(key::kListMonsters);

  ReplayVerdict verdict = BattleVerifier::replay(*battle.records, *battle.row, journal);
  std::string why =
      verdict.ok() ? BattleVerifier::compareEnd(verdict.result, reported) : verdict.refusal;
  const rules::BattleResult& r = verdict.result;
  if (why.empty() && r.bossesKilled < user.bossesDied) {
    why = "the journal kills " + std::to_string(r.bossesKilled) + " of the " +
          std::to_string(user.bossesDied) + " bosses whose deaths were reported";
  }
  if (why.empty()) {
    std::set<std::int32_t> party;
    for (const auto& member : battle.row->party)
      party.insert(member.first);
    for (std::int32_t id : listed) {
      if (!party.count(id)) {
        why = "\"listMonsters\" names monster " + std::to_string(id) +
              ", which is not in the party the battle was started with";
        break;
      }
    }
  }
  if (!why.empty()) return refuseReport(user, command, why, &battle);

  // Bosses the replay killed whose own reports never came are paid now: the battle earns
  // exactly what its replay earned.
  if (r.bossesKilled > user.bossesDied && r.expStorage > 0) {
    // Dividing first gives the same rounded share as verifiedBossDeath: 100 stored, 3 kills and 1
    // already counted make 33 * 2 = 66.
    const std::int64_t due = r.expStorage / r.bossesKilled * (r.bossesKilled - user.bossesDied);
    const std::int64_t before = user.expStorage;
    if (user.expStorage < kMaxExpStorage) {
      user.expStorage = std::min(kMaxExpStorage, user.expStorage + due);
    }
    user.battleStorageGain += user.expStorage - before;
  }
  user.bossesDied = std::max(user.bossesDied, r.bossesKilled);
  const bool win = r.status == rules::BattleStatus::Won;
  // The node's experience is handed on for a loss as well; gold is passed as 0 unless the battle
  // was won.
  return payBattle(user, battle.row->node, win, battle.node->GetGiftValue(key::kExp),
                   clampInt(win ? r.gold : 0), listed);
}

}  // namespace qv::server
