#include "server/GameRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "protocol/Codec.h"

namespace qv::server {
namespace {

using proto::Object;

std::int32_t clampInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

CommandOutcome refuse(std::string why) {
  CommandOutcome out;
  out.refused = true;
  out.answer.putInt("stts", 0).putString("error", std::move(why));
  return out;
}

CommandOutcome bad(std::string why) {
  CommandOutcome out;
  out.badRequest = std::move(why);
  return out;
}

// Reads a required int; on failure fills `error` with a clear text.
bool needInt(const Object& params, const char* key, std::int32_t& out, std::string& error) {
  auto r = params.tryGetInt(key);
  if (!r) {
    error = std::string("key \"") + key + "\" " +
            (r.error().code == proto::ErrorCode::Missing ? "is missing" : "must be an int");
    return false;
  }
  out = *r;
  return true;
}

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

std::vector<std::uint8_t> fromHex(const std::string& text) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(nibble(text[i]) * 16 + nibble(text[i + 1])));
  }
  return out;
}

bool putJsonValue(Object& out, const std::string& key, const nlohmann::json& v);

Object objectFromJson(const nlohmann::json& j) {
  Object out;
  for (auto& [key, value] : j.items())
    putJsonValue(out, key, value);
  return out;
}

bool putJsonValue(Object& out, const std::string& key, const nlohmann::json& v) {
  if (v.is_boolean()) {
    out.putBool(key, v.get<bool>());
  } else if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX) return false;
    std::int64_t n = v.get<std::int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) {
      out.putInt(key, static_cast<std::int32_t>(n));
    } else {
      out.putLong(key, n);
    }
  } else if (v.is_number_float()) {
    out.putDouble(key, v.get<double>());
  } else if (v.is_string()) {
    out.putString(key, v.get<std::string>());
  } else if (v.is_object()) {
    out.putObject(key, objectFromJson(v));
  } else if (v.is_array()) {
    bool allInts = std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) {
      return e.is_number_integer() && e.get<std::int64_t>() >= INT32_MIN &&
             e.get<std::int64_t>() <= INT32_MAX;
    });
    bool allObjects =
        std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_object(); });
    if (allInts) {
      std::vector<std::int32_t> ints;
      for (const auto& e : v)
        ints.push_back(e.get<std::int32_t>());
      out.putIntArray(key, std::move(ints));
    } else if (allObjects) {
      std::vector<Object> objects;
      for (const auto& e : v)
        objects.push_back(objectFromJson(e));
      out.putObjectArray(key, std::move(objects));
    } else {
      return false;
    }
  } else {
    return false;  // null
  }
  return true;
}

}  // namespace

Object objectFromJsonRecord(const std::string& jsonText) {
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  return j.is_object() ? objectFromJson(j) : Object();
}

GameRules::GameRules(Store& store, Clock clock, std::size_t maxUserConfigBytes)
    : store_(store), clock_(std::move(clock)), maxUserConfigBytes_(maxUserConfigBytes) {
  reloadConfig();
}

void GameRules::reloadConfig() {
  configAnswers_.clear();
  records_ = GameRecords::build(store_.configRecords("mapconfig"), store_.gameData());
  const std::pair<const char*, std::pair<const char*, const char*>> kinds[] = {
      {"mapconfig", {"GetConfigMap", "lcm"}},
      {"bossconfig", {"GetConfigBoss", "lcb"}},
      {"skillconfig", {"GetConfigSkill", "lcs"}},
      {"monsterconfig", {"GetConfigMonster", "lcmt"}}};
  for (const auto& [kind, answer] : kinds) {
    std::vector<Object> list;
    for (const std::string& record : store_.configRecords(kind)) {
      list.push_back(objectFromJsonRecord(record));
    }
    Object params;
    params.putObjectArray(answer.second, std::move(list));
    configAnswers_.emplace_back(answer.first, std::move(params));
  }
}

std::vector<std::pair<std::string, proto::Object>> GameRules::configAnswersFirst(
    const std::string& kind) const {
  static const std::pair<const char*, const char*> kAnswerOf[] = {
      {"mapconfig", "GetConfigMap"},
      {"bossconfig", "GetConfigBoss"},
      {"skillconfig", "GetConfigSkill"},
      {"monsterconfig", "GetConfigMonster"}};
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

void GameRules::regeneratePower(UserRow& user, std::int64_t now) {
  if (user.power >= kMaxPower || now < user.powerSince) {
    user.powerSince = now;
    return;
  }
  std::int64_t gained = (now - user.powerSince) / kPowerSeconds;
  if (gained <= 0) return;
  std::int64_t power =
      std::min<std::int64_t>(kMaxPower, user.power + std::min<std::int64_t>(gained, kMaxPower));
  user.power = static_cast<std::int32_t>(power);
  user.powerSince = user.power >= kMaxPower ? now : user.powerSince + gained * kPowerSeconds;
}

std::int32_t GameRules::timerPower(const UserRow& user, std::int64_t now) {
  if (user.power >= kMaxPower) return 0;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(now - user.powerSince, 0, kPowerSeconds));
}

LoginOutcome GameRules::login(const std::string& nameHash) {
  std::int64_t now = clock_();
  LoginOutcome out;
  std::optional<UserRow> found = store_.findUser(nameHash);
  UserRow user = found ? *found : store_.createUser(nameHash, now);
  out.created = !found;
  regeneratePower(user, now);
  store_.updateUser(user);
  out.userId = user.id;

  std::vector<Object> monsters;
  for (const MonsterRow& m : store_.monsters(user.id)) {
    Object o;
    o.putInt("id", m.id).putLong("exp", m.exp).putInt("level", m.level);
    monsters.push_back(std::move(o));
  }
  Object& p = out.profile;
  p.putInt("node", user.node)
      .putInt("elo", user.elo)
      .putInt("gold", clampInt(user.gold))
      .putInt("gem", user.gem)
      .putInt("power", user.power)
      .putInt("timer_power", timerPower(user, now))
      .putInt("level", user.level)
      .putLong("exp_storage", user.expStorage)
      .putString("user_config", user.userConfig)
      .putObjectArray("listMonsters", std::move(monsters));
  return out;
}

CommandOutcome GameRules::handle(std::int64_t userId, const std::string& cmd,
                                 const proto::Object& params) {
  std::optional<UserRow> found = store_.user(userId);
  if (!found) return bad("no profile for this connection");
  UserRow& user = *found;
  if (cmd == "UpdatePowerByTimer") return updatePowerByTimer(user);
  if (cmd == "CallUpdatePower") return callUpdatePower(user, params);
  if (cmd == "UpdateAfterBossDie") return updateAfterBossDie(user, params);
  if (cmd == "UpdateAfterWinBoss") return updateAfterWinBoss(user, params);
  if (cmd == "UpgradeUserMonster") return upgradeUserMonster(user, params);
  if (cmd == "TransmissionExpToMonster") return transmissionExpToMonster(user, params);
  if (cmd == "UpdateUserConfig") return updateUserConfig(user, params);
  if (cmd == "SearchArena" || cmd == "UpdateAfterArenaGame" || cmd == "GetMoreTypeBoard") {
    return refuse(cmd + ": the arena is not open on this server yet");
  }
  if (EditorRules::isEditorCommand(cmd)) return editorCommand(user, cmd, params);
  return bad("unknown command \"" + cmd + "\"");
}

CommandOutcome GameRules::editorCommand(const UserRow& user, const std::string& cmd,
                                        const proto::Object& params) {
  EditOutcome edit = editors_.handle(store_, user.nameHash, cmd, params);
  if (!edit.error.empty()) return refuse(edit.error);
  // The answers that follow the commit carry the new records.
  reloadConfig();
  CommandOutcome out;
  out.answer.putInt("stts", 1);
  out.configChanged = edit.changedKind;
  return out;
}

CommandOutcome GameRules::updatePowerByTimer(UserRow& user) {
  std::int64_t now = clock_();
  regeneratePower(user, now);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1)
      .putInt("power", user.power)
      .putInt("timer_power", timerPower(user, now));
  return out;
}

CommandOutcome GameRules::callUpdatePower(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, "node", node, error)) return bad("CallUpdatePower: " + error);
  const NodeRecord* record = records_.node(node);
  if (!record) return refuse("CallUpdatePower: there is no node " + std::to_string(node));
  if (node > user.node) {
    return refuse("CallUpdatePower: node " + std::to_string(node) + " is not open yet");
  }
  std::int64_t now = clock_();
  regeneratePower(user, now);
  user.power = std::max<std::int32_t>(0, user.power - std::max<std::int32_t>(0, record->powerCost));
  user.battleNode = node;
  user.battleState = kBattleOpen;
  user.bossesDied = 0;
  user.battleStorageGain = 0;
  user.battleAnswer.clear();
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1)
      .putInt("node", node)
      .putInt("power", user.power)
      .putInt("timer_power", timerPower(user, now));
  return out;
}

CommandOutcome GameRules::updateAfterBossDie(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, "node", node, error)) return bad("UpdateAfterBossDie: " + error);
  if (user.battleState != kBattleOpen || user.battleNode != node) {
    return refuse("UpdateAfterBossDie: no open battle of node " + std::to_string(node));
  }
  const NodeRecord* record = records_.node(node);
  if (!record) return refuse("UpdateAfterBossDie: there is no node " + std::to_string(node));
  if (user.bossesDied >= record->bossCount) {
    return refuse("UpdateAfterBossDie: every boss of node " + std::to_string(node) +
                  " has already been counted");
  }
  user.bossesDied += 1;
  std::int64_t before = user.expStorage;
  if (user.expStorage < kMaxExpStorage && record->giftExpStorage > 0) {
    user.expStorage = std::min(kMaxExpStorage, user.expStorage + record->giftExpStorage);
  }
  user.battleStorageGain += user.expStorage - before;
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1).putLong("exp_storage", user.expStorage);
  return out;
}

CommandOutcome GameRules::updateAfterWinBoss(UserRow& user, const proto::Object& params) {
  std::int32_t node = 0;
  std::string error;
  if (!needInt(params, "node", node, error)) return bad("UpdateAfterWinBoss: " + error);
  auto isWin = params.tryGetBool("is_win");
  if (!isWin) return bad("UpdateAfterWinBoss: key \"is_win\" must be a bool");
  auto listed = params.tryGetIntArray("listMonsters");
  if (!listed) return bad("UpdateAfterWinBoss: key \"listMonsters\" must be an int array");
  for (const char* key : {"turn", "total_remove"}) {
    if (params.has(key) && !params.tryGetInt(key)) {
      return bad(std::string("UpdateAfterWinBoss: key \"") + key + "\" must be an int");
    }
  }

  if (user.battleState == kBattleClosed && user.battleNode == node && !user.battleAnswer.empty()) {
    // A repeated report (a resend after a lost answer): the first answer, and no change.
    auto bytes = fromHex(user.battleAnswer);
    auto decoded = proto::decodeObject(bytes);
    if (decoded) {
      CommandOutcome out;
      out.answer = std::move(decoded.value());
      return out;
    }
  }
  if (user.battleState != kBattleOpen || user.battleNode != node) {
    CommandOutcome out =
        refuse("UpdateAfterWinBoss: no open battle of node " + std::to_string(node));
    out.answer.putInt("current_node", user.node).putObjectArray("list_exp_gain", {});
    return out;
  }
  const NodeRecord* record = records_.node(node);
  if (!record) return refuse("UpdateAfterWinBoss: there is no node " + std::to_string(node));

  bool win = *isWin;
  if (win && user.node == node) user.node = std::min(node + 1, records_.lastNode());
  std::int32_t gain = std::max(0, win ? record->giftExp : record->giftExp / 4);
  std::vector<Object> gains;
  std::set<std::int32_t> seen;
  for (std::int32_t id : *listed) {
    if (!seen.insert(id).second) continue;
    std::optional<MonsterRow> monster = store_.monster(user.id, id);
    if (!monster) continue;
    Object entry;
    entry.putInt("id", id).putLong("before_exp", monster->exp).putInt("exp_gain", gain);
    gains.push_back(std::move(entry));
    monster->exp += gain;
    store_.updateMonster(user.id, *monster);
  }
  CommandOutcome out;
  out.answer.putInt("stts", 1)
      .putInt("current_node", user.node)
      .putObjectArray("list_exp_gain", std::move(gains));
  if (win) {
    std::int32_t gold = std::max(0, record->giftGold);
    user.gold = std::min<std::int64_t>(INT32_MAX, user.gold + gold);
    out.answer.putInt("gold", gold).putInt("exp_storage", clampInt(user.battleStorageGain));
  }
  user.battleState = kBattleClosed;
  auto encoded = proto::encodeObject(out.answer);
  user.battleAnswer = encoded ? toHex(encoded.value()) : std::string();
  store_.updateUser(user);
  return out;
}

CommandOutcome GameRules::upgradeUserMonster(UserRow& user, const proto::Object& params) {
  // "exp_storage" and "exp" of the request are the client's view; the server uses its own.
  std::int32_t id = 0;
  std::string error;
  if (!needInt(params, "id", id, error)) return bad("UpgradeUserMonster: " + error);
  std::optional<MonsterRow> monster = store_.monster(user.id, id);
  if (!monster) return refuse("UpgradeUserMonster: you do not own monster " + std::to_string(id));
  std::int32_t next = monster->level + 1;
  if (next >= kLevelLimit) {
    return refuse("UpgradeUserMonster: monster " + std::to_string(id) + " is at the highest level");
  }
  std::optional<std::int32_t> required = records_.upgradeRequirement(next);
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
  monster->level = next;
  monster->exp -= *required;
  user.gold -= *required;
  store_.updateMonster(user.id, *monster);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1)
      .putInt("id", id)
      .putLong("exp", monster->exp)
      .putInt("level", monster->level)
      .putInt("gold", clampInt(user.gold));
  return out;
}

CommandOutcome GameRules::transmissionExpToMonster(UserRow& user, const proto::Object& params) {
  std::int32_t id = 0;
  std::int32_t exp = 0;
  std::string error;
  if (!needInt(params, "id", id, error) || !needInt(params, "exp", exp, error)) {
    return bad("TransmissionExpToMonster: " + error);
  }
  std::optional<MonsterRow> monster = store_.monster(user.id, id);
  if (!monster) {
    return refuse("TransmissionExpToMonster: you do not own monster " + std::to_string(id));
  }
  std::int64_t moved = std::min<std::int64_t>(exp, user.expStorage);
  if (moved <= 0) return refuse("TransmissionExpToMonster: no experience to move");
  monster->exp += moved;
  user.expStorage -= moved;
  store_.updateMonster(user.id, *monster);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1)
      .putInt("id", id)
      .putInt("exp_gain", static_cast<std::int32_t>(moved))
      .putLong("exp", monster->exp)
      .putLong("exp_storage", user.expStorage);
  return out;
}

CommandOutcome GameRules::updateUserConfig(UserRow& user, const proto::Object& params) {
  std::string text = params.toJson();
  if (text.size() > maxUserConfigBytes_) {
    return refuse("UpdateUserConfig: the configuration is larger than " +
                  std::to_string(maxUserConfigBytes_) + " bytes");
  }
  user.userConfig = std::move(text);
  store_.updateUser(user);
  CommandOutcome out;
  out.answer.putInt("stts", 1);
  return out;
}

}  // namespace qv::server
