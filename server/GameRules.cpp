/*
 * Applies players' commands to their stored rows and builds the answers. handle() loads the row
 * anew and passes it to one method, which checks the request, changes the row in memory, writes it
 * back and answers. Battles run in order: callUpdatePower() takes the cost and opens one,
 * updateAfterBossDie() reports deaths, updateAfterWinBoss() pays and closes it; battleState,
 * battleNode and battleAnswer in the row carry that progress between commands. reloadConfig()
 * keeps the parsed records and the ready-made configuration answers in step with the store.
 */
#include "server/GameRules.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "protocol/BattleJournal.h"
#include "protocol/Codec.h"
#include "protocol/Commands.h"
#include "server/BattleVerifier.h"
#include "server/SeedSource.h"
#include "server/ServerLog.h"

namespace qv::server {
namespace {

using proto::Object;
namespace cmd = proto::cmd;
namespace key = proto::key;

// Squeezes 64-bit amounts, such as gold, into the int that the answer's key carries; a larger
// amount is sent as INT32_MAX rather than wrapped.
std::int32_t clampInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// For a request that was understood but that the rules turn down: the client gets status 0 and the
// reason. Callers may add further keys to the answer.
CommandOutcome refuse(std::string why) {
  CommandOutcome out;
  out.refused = true;
  out.answer.putInt(key::kStatus, 0).putString(key::kError, std::move(why));
  return out;
}

// For a request that cannot be read as the command it names. The answer stays empty and the reason
// travels in badRequest.
CommandOutcome bad(std::string why) {
  CommandOutcome out;
  out.badRequest = std::move(why);
  return out;
}

// Reads a required int; on failure fills `error` with a clear text.
bool needInt(const Object& params, const char* key, std::int32_t& out, std::string& error) {
  auto r = params.tryGetInt(key);
  if (!r) {
    // The caller puts the command's name in front, so this text begins with the key.
    error = std::string("key \"") + key + "\" " +
            (r.error().code == proto::ErrorCode::Missing ? "is missing" : "must be an int");
    return false;
  }
  out = *r;
  return true;
}

constexpr const char* kNoJournal =
    "the report carries no journal of the battle, and this server pays only battles it can "
    "replay";

// Turns an encoded answer into text for the row's battleAnswer: the byte 0x2F becomes "2f", high
// half first.
std::string toHex(const std::vector<std::uint8_t>& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The inverse of toHex() and meant for its output alone: an even number of lower-case digits. "2f"
// gives 2 * 16 + 15 = 47.
std::vector<std::uint8_t> fromHex(const std::string& text) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(nibble(text[i]) * 16 + nibble(text[i + 1])));
  }
  return out;
}

}  // namespace

GameRules::GameRules(Store& store, Clock clock, std::size_t maxUserConfigBytes)
    : store_(store), clock_(std::move(clock)), maxUserConfigBytes_(maxUserConfigBytes) {
  // Runs after the store is set, so the records and answers are ready before the first command.
  reloadConfig();
}

// Must run after each change of the stored records. Otherwise the rules would go on with the old
// ones and clients would be sent them.
void GameRules::reloadConfig() {
  configAnswers_.clear();
  GameRecords::Lists lists;
  for (const char* kind : kConfigKinds)
    lists[kind] = store_.configRecords(kind);
  records_ = GameRecords::build(lists, store_.gameData());
  // Done right after the build, so that the archive's current key and records are those of
  // records_.
  archive_.setCurrent(records_.snapshotKey(), records_.shared());
  // Ties each kind to its command and to the key of its list. The order of the rows is the order
  // in which the answers are sent.
  const std::pair<const char*, std::pair<const char*, const char*>> kinds[] = {
      {"mapconfig", {cmd::kGetConfigMap, key::kListConfigMap}},
      {"bossconfig", {cmd::kGetConfigBoss, key::kListConfigBoss}},
      {"skillconfig", {cmd::kGetConfigSkill, key::kListConfigSkill}},
      {"monsterconfig", {cmd::kGetConfigMonster, key::kListConfigMonster}}};
  for (const auto& [kind, answer] : kinds) {
    std::vector<Object> list;
    const std::vector<std::string>& records = lists[kind];
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Records come from data files that other tools write: a value with no typed form (null, a
      // mixed array) is left out of the record, and the record is still sent.
      std::vector<proto::JsonDrop> dropped;
      auto record =
          Object::fromJson(records[i], proto::JsonReadOptions{.dropUntyped = true}, dropped);
      const std::string where = std::string(kind) + " record " + std::to_string(i);
      if (!dropped.empty()) {
        ServerLog::warning("server: " + where + ": left out " + proto::describeDrops(dropped));
      }
      if (!record) {
        ServerLog::error("server: " + where + " is not sent: " + record.error().message);
        // The record is missing from this answer alone; the snapshot built above from the same
        // texts still has a place for it. The other records are sent as usual.
        continue;
      }
      list.push_back(std::move(*record));
    }
    Object params;
    params.putObjectArray(answer.second, std::move(list));
    configAnswers_.emplace_back(answer.first, std::move(params));
  }
}

std::vector<std::pair<std::string, proto::Object>> GameRules::configAnswersFirst(
    const std::string& kind) const {
  static const std::pair<const char*, const char*> kAnswerOf[] = {
      {"mapconfig", cmd::kGetConfigMap},
      {"bossconfig", cmd::kGetConfigBoss},
      {"skillconfig", cmd::kGetConfigSkill},
      {"monsterconfig", cmd::kGetConfigMonster}};
  // For "bossconfig" the order becomes boss, map, skill, monster: the first pass takes the named
  // answer, the second the others in their usual order. A kind not in the table matches nothing,
  // so the order stays as it is.
  std::string first;
  for (const auto& [k, cmd] : kAnswerOf)
    if (kind == k) first = cmd;
  std::vector<std::pair<std::string, proto::Object>> out;
  for (const auto& answer : configAnswers_)
    if (answer.first == first) out.push_back(answer);
  for (const auto& answer : configAnswers_)
    if (answer.first != first) out.push_back(answer);
  return out;
}

// Adds the points earned since powerSince and moves that time on by the seconds they used up. At
// 300 s a point, 10 power and 700 s give 12 power, and powerSince moves by 600 s, so 100 s still
// count towards the next point.
void GameRules::regeneratePower(UserRow& user, std::int64_t now) {
  // While the power is full no time is saved up, so the first point after spending takes its full
  // time. A clock that was set back restarts the count in the same way.
  if (user.power >= kMaxPower || now < user.powerSince) {
    user.powerSince = now;
    return;
  }
  std::int64_t gained = (now - user.powerSince) / kPowerSeconds;
  // powerSince is left alone here; moving it would lose the seconds already waited, and a client
  // that asks often would gain nothing.
  if (gained <= 0) return;
  // The gain is cut to kMaxPower before the sum, so a very long absence adds no more than a full
  // bar.
  std::int64_t power =
      std::min<std::int64_t>(kMaxPower, user.power + std::min<std::int64_t>(gained, kMaxPower));
  user.power = static_cast<std::int32_t>(power);
  // On reaching the maximum the leftover seconds are dropped; below it they are kept.
  user.powerSince = user.power >= kMaxPower ? now : user.powerSince + gained * kPowerSeconds;
}

// Gives the seconds already waited for the next point, not those still to go. Call it after
// regeneratePower(), which takes out the whole points; the clamp would otherwise hide them.
std::int32_t GameRules::timerPower(const UserRow& user, std::int64_t now) {
  if (user.power >= kMaxPower) return 0;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(now - user.powerSince, 0, kPowerSeconds));
}

LoginOutcome GameRules::login(const std::string& nameHash) {
  // Read once, so that the new row, the regenerated power and the timer all refer to the same
  // moment.
  std::int64_t now = clock_();
  LoginOutcome out;
  std::optional<UserRow> found = store_.findUser(nameHash);
  UserRow user = found ? *found : store_.createUser(nameHash, now);
  out.created = !found;
  // Power grows by calculation and not by a running timer, so it is brought up to date here and
  // stored before the profile is filled from it.
  regeneratePower(user, now);
  store_.updateUser(user);
  out.userId = user.id;

  std::vector<Object> monsters;
  for (const MonsterRow& m : store_.monsters(user.id)) {
    Object o;
    o.putInt(key::kId, m.id).putLong(key::kExp, m.exp).putInt(key::kLevel, m.level);
    monsters.push_back(std::move(o));
  }
  Object& p = out.profile;
  // Gold is clamped because its key carries an int, while stored experience is sent as a long and
  // needs no limit.
  p.putInt(key::kNode, user.node)
      .putInt(key::kElo, user.elo)
      .putInt(key::kGold, clampInt(user.gold))
      .putInt(key::kGem, user.gem)
      .putInt(key::kPower, user.power)
      .putInt(key::kTimerPower, timerPower(user, now))
      .putInt(key::kLevel, user.level)
      .putLong(key::kExpStorage, user.expStorage)
      .putString(key::kUserConfig, user.userConfig)
      .putObjectArray(key::kListMonsters, std::move(monsters));
  return out;
}

CommandOutcome GameRules::handle(std::int64_t userId, const std::string& cmd,
                                 const proto::Object& params) {
  // Read for every command, so a method works on what the previous command stored.
  std::optional<UserRow> found = store_.user(userId);
  if (!found) return bad("no profile for this connection");
  // Refers to the local copy of the row: changes a method makes are lost unless it calls
  // updateUser(), which is why a refusal can leave early without undoing anything in the row.
  UserRow& user = *found;
  if (cmd == cmd::kUpdatePowerByTimer) return updatePowerByTimer(user);
  if (cmd == cmd::kCallUpdatePower) return callUpdatePower(user, params);
  if (cmd == cmd::kUpdateAfterBossDie) return updateAfterBossDie(user, params);
  if (cmd == cmd::kUpdateAfterWinBoss) return updateAfterWinBoss(user, params);
  if (cmd == cmd::kUpgradeUserMonster) return upgradeUserMonster(user, params);
  if (cmd == cmd::kTransmissionExpToMonster) return transmissionExpToMonster(user, params);
  if (cmd == cmd::kUpdateUserConfig) return updateUserConfig(user, params);
  if (cmd == cmd::kSearchArena || cmd == cmd::kUpdateAfterArenaGame ||
      cmd == cmd::kGetMoreTypeBoard) {
    // A known command that is not served is a refusal, so the client gets an answer it can show
    // and not the unknown-command error below.
    return refuse(cmd + ": the arena is not open on this server yet");
  }
  if (EditorRules::isEditorCommand(cmd)) return editorCommand(user, cmd, params);
  return bad("unknown command \"" + cmd + "\"");
}

CommandOutcome GameRules::editorCommand(const UserRow& user, const std::string& cmd,
                                        const proto::Object& params) {
  // The role test and all checks are in EditorRules; an error from there means no record was
  // written, so the loaded records still hold.
  EditOutcome edit = editors_.handle(store_, user.nameHash, cmd, params);
  if (!edit.error.empty()) return refuse(edit.error);
  // The answers that follow the commit carry the new records.
  reloadConfig();
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1);
  // Names the changed kind in the form that configAnswersFirst() takes.
  out.configChanged = edit.changedKind;
  return out;
}

// Takes nothing from the client: the power follows from the stored row and the server's clock.
CommandOutcome GameRules::updatePowerByTimer(UserRow& user) {
  std::int64_t now = clock_();
  regeneratePower(user, now);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1)
      .putInt(key::kPower, user.power)
      .putInt(key::kTimerPower, timerPower(user, now));
  return out;
}

// Starts a battle: tests the node and the power, draws the seed and then changes the row. Each
// refusal comes before the first change that is stored.
CommandOutcome GameRules::callUpdatePower(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, key::kNode, node, error)) return bad("CallUpdatePower: " + error);
  const CampaignConfig* record = records_.node(node);
  if (!record) return refuse("CallUpdatePower: there is no node " + std::to_string(node));
  // user.node is the furthest node open to the player; that one and any before it may be fought.
  if (node > user.node) {
    return refuse("CallUpdatePower: node " + std::to_string(node) + " is not open yet");
  }
  std::int64_t now = clock_();
  regeneratePower(user, now);
  // A negative cost in a record counts as 0, or starting the battle would add power.
  const std::int32_t cost = std::max<std::int32_t>(0, record->PowerCost);
  if (user.power < cost) {
    // A battle the player cannot pay for is not started, so it is never paid either.
    std::string when = " (one point comes back every 300 s, up to 100)";
    // A cost above the maximum can never be saved up for, so no waiting time is given and the
    // general sentence stays.
    if (cost <= kMaxPower) {
      // The seconds already waited are taken off: a cost of 10 with 7 power and 120 s waited gives
      // 3 * 300 - 120 = 780 s, shown as "13:00".
      std::int64_t wait = (cost - user.power) * kPowerSeconds - timerPower(user, now);
      char clock[32];
      std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(wait / 60),
                    static_cast<long long>(wait % 60));
      when = " (enough in " + std::string(clock) + ")";
    }
    CommandOutcome out =
        refuse("CallUpdatePower: node " + std::to_string(node) + " needs " + std::to_string(cost) +
               " power and you have " + std::to_string(user.power) + when);
    // The refusal still carries the current power, so the client can correct its display. The row
    // need not be stored, because the next command works out the same points from powerSince.
    out.answer.putInt(key::kPower, user.power).putInt(key::kTimerPower, timerPower(user, now));
    return out;
  }
  std::string why;
  // Drawn before the power is taken, so a failed draw costs the player nothing.
  std::optional<std::uint64_t> seed = SeedSource::draw(&why);
  if (!seed) {
    ServerLog::error("battle: " + why);
    return refuse("CallUpdatePower: the server cannot start a battle now; please try again");
  }
  // From here on the new battle takes the place of any earlier one in the row, and the power spent
  // on an unfinished battle is not given back. The counters and the saved answer are reset so that
  // nothing of the old battle counts for the new one.
  user.power -= cost;
  user.battleNode = node;
  user.battleState = kBattleOpen;
  user.bossesDied = 0;
  user.battleStorageGain = 0;
  user.battleAnswer.clear();
  openBattle(user, node, *seed, now);
  store_.updateUser(user);
  CommandOutcome out;
  // The seed is sent in a signed long with the same 64 bits, so one of 2^63 or more arrives as a
  // negative number and has to be read back as unsigned.
  out.answer.putInt(key::kStatus, 1)
      .putInt(key::kNode, node)
      .putInt(key::kPower, user.power)
      .putInt(key::kTimerPower, timerPower(user, now))
      .putLong(key::kBattleSeed, static_cast<std::int64_t>(*seed));
  return out;
}

// Counts one boss death of the open battle. With a journal the verifier's path decides; without
// one the report is refused, unless the server is set to trust such reports.
CommandOutcome GameRules::updateAfterBossDie(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, key::kNode, node, error)) return bad("UpdateAfterBossDie: " + error);
  if (user.battleState != kBattleOpen || user.battleNode != node) {
    return refuse("UpdateAfterBossDie: no open battle of node " + std::to_string(node));
  }
  if (params.has(key::kJournal)) {
    BattleOfReport battle;
    std::string why = battleOfReport(user, battle);
    std::optional<std::vector<qv::rules::Link>> journal;
    // Read only once the battle is found, because the journal is read against that battle's node.
    // Whichever step fails first leaves its reason in `why`.
    if (why.empty()) journal = BattleVerifier::readJournal(params, *battle.node, &why);
    if (!journal) return refuseReport(user, cmd::kUpdateAfterBossDie, why, &battle);
    return verifiedBossDeath(user, battle, *journal);
  }
  if (!trustUnverified_) return refuseReport(user, cmd::kUpdateAfterBossDie, kNoJournal, nullptr);
  const CampaignConfig* record = records_.node(node);
  if (!record) return refuse("UpdateAfterBossDie: there is no node " + std::to_string(node));
  // The node's list of bosses bounds the count, so repeating the report earns no more than one
  // gift for each boss listed.
  if (user.bossesDied >= static_cast<std::int32_t>(record->GetListBossId().size())) {
    return refuse("UpdateAfterBossDie: every boss of node " + std::to_string(node) +
                  " has already been counted");
  }
  user.bossesDied += 1;
  // Remembered in order to record what was really added: with room for 20 below the cap, a gift of
  // 50 adds 20, and battleStorageGain grows by 20.
  std::int64_t before = user.expStorage;
  const std::int32_t giftExpStorage = record->GetGiftValue(key::kExpStorage);
  // The first test matters for a row already above the cap, which min() would otherwise cut down
  // to it.
  if (user.expStorage < kMaxExpStorage && giftExpStorage > 0) {
    user.expStorage = std::min(kMaxExpStorage, user.expStorage + giftExpStorage);
  }
  user.battleStorageGain += user.expStorage - before;
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1).putLong(key::kExpStorage, user.expStorage);
  return out;
}

// Ends a battle and pays it once. The shape of the report is checked first, then a repeated report
// is answered from the row, and after that the battle is paid and closed.
CommandOutcome GameRules::updateAfterWinBoss(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, key::kNode, node, error)) return bad("UpdateAfterWinBoss: " + error);
  auto isWin = params.tryGetBool(key::kIsWin);
  if (!isWin) return bad("UpdateAfterWinBoss: key \"is_win\" must be a bool");
  auto listed = params.tryGetIntArray(key::kListMonsters);
  if (!listed) return bad("UpdateAfterWinBoss: key \"listMonsters\" must be an int array");
  // These two keys may be left out, but when present they must be ints.
  for (const char* key : {key::kTurn, key::kTotalRemove}) {
    if (params.has(key) && !params.tryGetInt(key)) {
      return bad(std::string("UpdateAfterWinBoss: key \"") + key + "\" must be an int");
    }
  }

  if (user.battleState == kBattleClosed && user.battleNode == node && !user.battleAnswer.empty()) {
    // A repeated report (a resend after a lost answer): the first answer, and no change.
    auto bytes = fromHex(user.battleAnswer);
    auto decoded = proto::decodeObject(bytes);
    // An answer that cannot be decoded falls through to the refusal below; it does not lead to a
    // second payment.
    if (decoded) {
      CommandOutcome out;
      out.answer = std::move(decoded.value());
      return out;
    }
  }
  if (user.battleState != kBattleOpen || user.battleNode != node) {
    CommandOutcome out =
        refuse("UpdateAfterWinBoss: no open battle of node " + std::to_string(node));
    // Even this refusal names the node the player stands at and an empty list of gains, so the
    // client finds both keys.
    out.answer.putInt(key::kCurrentNode, user.node).putObjectArray(key::kListExpGain, {});
    return out;
  }
  CommandOutcome out;
  if (params.has(key::kJournal)) {
    BattleOfReport battle;
    std::string why = battleOfReport(user, battle);
    std::optional<std::vector<qv::rules::Link>> journal;
    if (why.empty()) journal = BattleVerifier::readJournal(params, *battle.node, &why);
    if (!journal) return refuseReport(user, cmd::kUpdateAfterWinBoss, why, &battle);
    out = verifiedEnd(user, battle, *journal, params);
    // Leaves before the lines below that close the battle, save the answer and remove the open
    // battle.
    if (out.refused) return out;
  } else if (!trustUnverified_) {
    return refuseReport(user, cmd::kUpdateAfterWinBoss, kNoJournal, nullptr);
  } else {
    // Trusted (an operator's choice for clients older than journals): paid as reported.
    const CampaignConfig* record = records_.node(node);
    if (!record) return refuse("UpdateAfterWinBoss: there is no node " + std::to_string(node));
    // The node's record sets the amounts and the report sets the outcome and the monsters. A loss
    // passes no gold, and payBattle() reduces the experience.
    out = payBattle(user, node, *isWin, record->GetGiftValue(key::kExp),
                    *isWin ? record->GetGiftValue(key::kGold) : 0, *listed);
  }
  // Closing the battle is what prevents a second payment: a later report of it meets the saved
  // answer or the refusal above.
  user.battleState = kBattleClosed;
  auto encoded = proto::encodeObject(out.answer);
  // If the answer cannot be encoded the text is left empty, and a resend is then refused instead
  // of answered again.
  user.battleAnswer = encoded ? toHex(encoded.value()) : std::string();
  // One write stores the closed state, the saved answer and the rewards that payBattle() put into
  // the row.
  store_.updateUser(user);
  store_.removeOpenBattle(user.id);
  return out;
}

// Changes `user` in memory and leaves storing it to the caller, but writes each monster itself.
CommandOutcome GameRules::payBattle(UserRow& user, std::int32_t node, bool win,
                                    std::int32_t giftExp, std::int32_t gold,
                                    const std::vector<std::int32_t>& monsters) {
  // The next node opens only by winning the furthest one, so replaying an earlier node opens
  // nothing. With 10 as the last node, winning it leaves the player at 10.
  if (win && user.node == node) user.node = std::min(node + 1, records_.lastNode());
  // A loss pays a quarter, rounded down: a gift of 50 gives 12. A negative gift counts as 0.
  std::int32_t gain = std::max(0, win ? giftExp : giftExp / 4);
  std::vector<Object> gains;
  std::set<std::int32_t> seen;
  for (std::int32_t id : monsters) {
    // A monster listed twice is paid once, and an id the player does not own is passed over
    // without failing the report. Each monster gets the full gain; it is not split.
    if (!seen.insert(id).second) continue;
    std::optional<MonsterRow> monster = store_.monster(user.id, id);
    if (!monster) continue;
    Object entry;
    // Filled before the gain is added, because the entry reports the experience from before the
    // battle.
    entry.putInt(key::kId, id).putLong(key::kBeforeExp, monster->exp).putInt(key::kExpGain, gain);
    gains.push_back(std::move(entry));
    monster->exp += gain;
    store_.updateMonster(user.id, *monster);
  }
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1)
      .putInt(key::kCurrentNode, user.node)
      .putObjectArray(key::kListExpGain, std::move(gains));
  if (win) {
    gold = std::max(0, gold);
    // The stored gold stops at INT32_MAX, the most that the profile's int can show.
    user.gold = std::min<std::int64_t>(INT32_MAX, user.gold + gold);
    // The storage gain is only reported here; this method does not add it to expStorage.
    out.answer.putInt(key::kGold, gold).putInt(key::kExpStorage, clampInt(user.battleStorageGain));
  }
  return out;
}

// Raises a monster by one level. The one figure from the table is the price both in the monster's
// experience and in the player's gold.
CommandOutcome GameRules::upgradeUserMonster(UserRow& user, const proto::Object& params) {
  // "exp_storage" and "exp" of the request are the client's view; the server uses its own.
  std::int32_t id = 0;
  std::string error;
  if (!needInt(params, key::kId, id, error)) return bad("UpgradeUserMonster: " + error);
  std::optional<MonsterRow> monster = store_.monster(user.id, id);
  if (!monster) return refuse("UpgradeUserMonster: you do not own monster " + std::to_string(id));
  std::int32_t next = monster->level + 1;
  // Reaching kLevelLimit itself is refused, so the highest level to be had is kLevelLimit - 1.
  if (next >= kLevelLimit) {
    return refuse("UpgradeUserMonster: monster " + std::to_string(id) + " is at the highest level");
  }
  std::optional<std::int32_t> required = records_.upgradeRequirement(next);
  // A negative requirement is refused because subtracting it below would add gold and experience.
  if (!required || *required < 0) {
    return refuse("UpgradeUserMonster: no upgrade requirement for level " + std::to_string(next));
  }
  if (monster->exp < *required) {
    return refuse("UpgradeUserMonster: monster " + std::to_string(id) + " needs " +
                  std::to_string(*required) + " experience");
  }
  if (user.gold < *required) {
    return refuse("UpgradeUserMonster: not enough gold (" + std::to_string(*required) + " needed)");
  }
  // Both amounts were tested before either is taken. At a price of 100, a monster with 130
  // experience and a player with 250 gold are left with 30 and 150.
  monster->level = next;
  monster->exp -= *required;
  user.gold -= *required;
  store_.updateMonster(user.id, *monster);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1)
      .putInt(key::kId, id)
      .putLong(key::kExp, monster->exp)
      .putInt(key::kLevel, monster->level)
      .putInt(key::kGold, clampInt(user.gold));
  return out;
}

// Moves experience from the player's storage to one monster, so that the sum of the two stays the
// same.
CommandOutcome GameRules::transmissionExpToMonster(UserRow& user, const proto::Object& params) {
  std::int32_t id = 0;
  std::int32_t exp = 0;
  std::string error;
  if (!needInt(params, key::kId, id, error) || !needInt(params, key::kExp, exp, error)) {
    return bad("TransmissionExpToMonster: " + error);
  }
  std::optional<MonsterRow> monster = store_.monster(user.id, id);
  if (!monster) {
    return refuse("TransmissionExpToMonster: you do not own monster " + std::to_string(id));
  }
  // Asking for more than is stored moves what there is: 500 asked with 300 stored moves 300.
  std::int64_t moved = std::min<std::int64_t>(exp, user.expStorage);
  // Also stops a negative amount, which would otherwise draw experience out of the monster into
  // the storage.
  if (moved <= 0) return refuse("TransmissionExpToMonster: no experience to move");
  monster->exp += moved;
  user.expStorage -= moved;
  store_.updateMonster(user.id, *monster);
  store_.updateUser(user);
  CommandOutcome out;
  // The cast of `moved` loses nothing, since it is above 0 and no larger than the int that was
  // asked for.
  out.answer.putInt(key::kStatus, 1)
      .putInt(key::kId, id)
      .putInt(key::kExpGain, static_cast<std::int32_t>(moved))
      .putLong(key::kExp, monster->exp)
      .putLong(key::kExpStorage, user.expStorage);
  return out;
}

CommandOutcome GameRules::updateUserConfig(UserRow& user, const proto::Object& params) {
  // The whole parameter object is kept as JSON text, which login() sends back in the profile. The
  // limit applies to this text and not to the size of the request as received.
  std::string text = params.toJson();
  if (text.size() > maxUserConfigBytes_) {
    return refuse("UpdateUserConfig: the configuration is larger than " +
                  std::to_string(maxUserConfigBytes_) + " bytes");
  }
  // Replaces the earlier configuration completely; keys that the client leaves out are not kept.
  user.userConfig = std::move(text);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt(key::kStatus, 1);
  return out;
}

}  // namespace qv::server
