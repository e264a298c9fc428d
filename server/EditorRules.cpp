/*
 * Turns one editor command into a changed record in the store. handle() tests the account first,
 * then picks the save for the command. Each save reads its parameters, loads the records it refers
 * to and runs its checks through one shared Check; after that it copies the stored record, lays
 * the new fields over it and writes it back by its position in the list. The EditOutcome carries
 * the result back: an empty error means the record was written, and any other text means the store
 * was left as it was.
 */
#include "server/EditorRules.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/ContentImport.h"
#include "server/ServerLog.h"
#include "server/Sha256.h"
#include "server/Store.h"

namespace qv::server {
namespace {

namespace keys = editor_keys;
using nlohmann::json;

// A refusal in progress: the first problem found is the one reported.
struct Check {
  // Empty means no problem so far, so a call of fail() must bring a text that is not empty.
  std::string error;
  bool ok() const { return error.empty(); }
  void fail(std::string why) {
    // Later problems are dropped, so callers may run several checks in a row without testing in
    // between; the order of the checks decides which message the editor sees.
    if (error.empty()) error = std::move(why);
  }
};

// Reads a text that is a whole number from its first character to its last: "12" and "+12" give
// 12, while "", "+", " 12" and "12a" give nothing.
std::optional<std::int64_t> integerText(const std::string& text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars takes a leading minus but not a plus, so the plus is stepped over by hand.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // from_chars stops without error at the first character that does not fit, so "12a" is caught by
  // `ptr != end` alone.
  if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A whole number as the records may hold it: a JSON integer or a text holding one.
std::optional<std::int64_t> jsonInteger(const json& v) {
  if (v.is_number_integer()) {
    // Tested as unsigned, because a value above INT64_MAX would turn negative in the conversion
    // below and could then slip past an upper bound. Negative numbers are not unsigned here and go
    // on to the caller's range check.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) return std::nullopt;
    return v.get<std::int64_t>();
  }
  if (v.is_string()) return integerText(v.get<std::string>());
  return std::nullopt;
}

// Takes a JSON number or a text that is one in full. from_chars also reads "inf" and "nan", so the
// caller has to test for a finite value.
std::optional<double> jsonNumber(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size()) return value;
  }
  return std::nullopt;
}

// Returns 0 after a failure, which is also a valid value; the caller must look at `check` before
// using the result.
std::int32_t needInt(const proto::Object& params, const char* key, Check& check) {
  auto r = params.tryGetInt(key);
  if (!r) {
    check.fail(std::string("\"") + key + "\" " +
               (r.error().code == proto::ErrorCode::Missing ? "is missing" : "must be an int"));
    return 0;
  }
  return *r;
}

// Returns an empty text after a failure; as with needInt(), `check` is what tells it from a real
// empty text.
std::string needText(const proto::Object& params, const char* key, Check& check) {
  auto r = params.tryGetString(key);
  if (!r) {
    check.fail(std::string("\"") + key + "\" " +
               (r.error().code == proto::ErrorCode::Missing ? "is missing" : "must be a text"));
    return {};
  }
  return *r;
}

// A text that must hold a JSON object.
json needJsonObject(const proto::Object& params, const char* key, Check& check) {
  std::string text = needText(params, key, check);
  // Also true when an earlier parameter failed; the empty object then stands in until the caller
  // stops at its own test of `check`.
  if (!check.ok()) return json::object();
  // Measured before parsing, so an oversized text costs no parse.
  if (text.size() > EditorRules::kMaxJsonTextBytes) {
    check.fail(std::string("\"") + key + "\" is longer than " +
               std::to_string(EditorRules::kMaxJsonTextBytes) + " bytes");
    return json::object();
  }
  // With exceptions off, broken JSON comes back as a discarded value, and is_object() turns that
  // away together with arrays, numbers and null.
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    check.fail(std::string("\"") + key + "\" must be the JSON text of an object");
    return json::object();
  }
  return doc;
}

void inRange(std::int64_t value, std::int64_t low, std::int64_t high, const std::string& what,
             Check& check) {
  // Both ends are allowed. The value arrives as 64 bits, so a number too large for an int is
  // compared as it is and not after wrapping.
  if (value < low || value > high) {
    check.fail(what + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
               " (it is " + std::to_string(value) + ")");
  }
}

// The records of a kind with their keys, in list order.
struct Records {
  // `list` and `keys` run in parallel: keys[i] is the key of list[i], and i is the position the
  // store knows the record by.
  std::vector<json> list;
  std::vector<std::int32_t> keys;
  // Position of the first record with this key (as every lookup finds), or -1.
  std::int64_t find(std::int32_t key) const {
    // Walks from the front because keys may repeat; with keys 4, 7, 7 a search for 7 gives
    // position 1.
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return static_cast<std::int64_t>(i);
    return -1;
  }
};

// Reads every record of a kind in the store's order, so that a position found here can be handed
// back to updateEditedRecord().
Records load(Store& store, const char* kind) {
  Records out;
  for (const std::string& text : store.configRecords(kind)) {
    json record = json::parse(text, nullptr, false);
    // A broken record becomes an empty object and keeps its place. Leaving it out would shift the
    // records after it, and a save would overwrite the wrong one.
    if (!record.is_object()) record = json::object();
    // The key is taken before the record is moved into the list on the next line.
    out.keys.push_back(ContentImport::recordKey(kind, record));
    out.list.push_back(std::move(record));
  }
  return out;
}

// Skill parameters: whole numbers; "percent" is a chance, the others counts.
void checkSkillParameters(const json& parameters, const std::string& where, Check& check) {
  // A value that is no whole number ends the loop; one out of range is noted by inRange() and the
  // loop runs on, with the first message kept.
  for (auto& [key, value] : parameters.items()) {
    auto number = jsonInteger(value);
    if (!number) {
      check.fail(where + " \"" + key + "\" must be a whole number");
      return;
    }
    if (key == "percent") {
      inRange(*number, 0, 100, where + " \"percent\"", check);
    } else {
      inRange(*number, 0, INT32_MAX, where + " \"" + key + "\"", check);
    }
  }
}

// The per-boss overrides of a node: each "boss" + position entry an object with sane numbers.
void checkOverrides(const json& overrides, Check& check) {
  for (auto& [key, entry] : overrides.items()) {
    // rfind() with position 0 is a test for a prefix. Other entries are not checked, and they are
    // stored along with the rest.
    if (key.rfind("boss", 0) != 0) continue;  // the game reads only these entries
    const std::string where = std::string(keys::kOverrideConfig) + " " + key;
    if (!entry.is_object()) {
      check.fail(where + " must be an object");
      return;
    }
    // Each row is a field with its lowest and highest value: an "hp" of 0 is refused, a "damage"
    // of 0 is allowed.
    for (const auto& [field, low, high] :
         {std::tuple<const char*, std::int64_t, std::int64_t>{"hp", 1, INT32_MAX},
          {"damage", 0, INT32_MAX},
          {"level", 1, EditorRules::kMaxLevel}}) {
      auto it = entry.find(field);
      // A field left out is fine, since an entry names just what it overrides.
      if (it == entry.end()) continue;
      auto number = jsonInteger(*it);
      if (!number) {
        check.fail(where + " \"" + field + "\" must be a whole number");
        return;
      }
      inRange(*number, low, high, where + " \"" + field + "\"", check);
    }
    if (auto it = entry.find("scale"); it != entry.end()) {
      auto scale = jsonNumber(*it);
      // The test for a finite value is needed for NaN, which compares false with both bounds and
      // would otherwise pass.
      if (!scale || !std::isfinite(*scale) || *scale <= 0 || *scale > EditorRules::kMaxScale) {
        check.fail(where + " \"scale\" must be a number above 0 and at most 10");
        return;
      }
    }
    if (auto it = entry.find("skill"); it != entry.end()) {
      // The test for an empty list comes before the look at element 0, which an empty list does
      // not have. An empty list is accepted, and elements after the first are not checked.
      if (!it->is_array() || (!it->empty() && !(*it)[0].is_object())) {
        check.fail(where + " \"skill\" must be a list whose first element is an object");
        return;
      }
      if (!it->empty()) checkSkillParameters((*it)[0], where + " skill", check);
    }
    // inRange() reports without returning, so this is what ends the walk after a number out of
    // bounds.
    if (!check.ok()) return;
  }
}

// Ids joined by `separator`, each a whole number among `known`.
std::vector<std::int32_t> idList(const std::string& text, char separator, const Records& known,
                                 const std::string& what, Check& check) {
  std::vector<std::int32_t> out;
  std::size_t start = 0;
  // `<=` gives an empty text, or one that ends in a separator, a last empty item, which is then
  // refused. "3,5" is read as "3" from 0, then "5" from 2, and ends with start at 4; "3," has an
  // empty item at 2 and fails.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    auto id = integerText(item);
    // The bounds are tested before the casts to 32 bits below; a wrapped id could otherwise match
    // some other record.
    if (!id || *id < INT32_MIN || *id > INT32_MAX) {
      check.fail(what + " \"" + text + "\" must be ids joined by \"" + separator + "\"");
      return out;
    }
    if (known.find(static_cast<std::int32_t>(*id)) < 0) {
      check.fail(what + ": there is no record with id " + item);
      return out;
    }
    // Repeated ids are kept, so the length of the result is the number of items in the text.
    out.push_back(static_cast<std::int32_t>(*id));
    start = end + 1;
  }
  return out;
}

// A float as its shortest text reads back, so 46.7f is stored as 46.7 and not 46.70000076.
double tidy(float value) {
  char text[32];
  // to_chars without a format writes the shortest text that reads back as the same float; reading
  // that text as a double gives the number a person would have typed.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  // The plain widening stays as the result if the text cannot be made.
  double out = value;
  if (ec == std::errc()) std::from_chars(text, end, out);
  return out;
}

// Works in two rounds: first the shape of the parameters, which needs no store, then their values
// against the stored nodes and bosses. The write comes after both.
EditOutcome saveNode(Store& store, const proto::Object& params) {
  Check check;
  const std::int32_t node = needInt(params, keys::kNode, check);
  const std::int32_t maxTurn = needInt(params, keys::kMaxTurn, check);
  const std::int32_t powerCost = needInt(params, keys::kPowerCost, check);
  const std::int32_t bossKey = needInt(params, keys::kBossKeyId, check);
  const std::string list = needText(params, keys::kListBossId, check);
  json overrides = needJsonObject(params, keys::kOverrideConfig, check);
  json gift = needJsonObject(params, keys::kGift, check);
  if (!check.ok()) return {check.error, "", ""};

  Records nodes = load(store, "mapconfig");
  Records bosses = load(store, "bossconfig");
  const std::int64_t position = nodes.find(node);
  // The position stays at -1 after this failure; the return before the record is copied keeps it
  // from being used as an index.
  if (position < 0) check.fail("there is no node " + std::to_string(node));
  inRange(maxTurn, 1, EditorRules::kMaxTurnLimit, "\"max_turn\"", check);
  inRange(powerCost, 0, EditorRules::kMaxPowerCost, "\"power_cost\"", check);
  // Looked up under check.ok() because the earlier problem would be the one reported anyway.
  if (check.ok() && bosses.find(bossKey) < 0) {
    check.fail("\"boss_key_id\": there is no boss " + std::to_string(bossKey));
  }
  if (check.ok()) {
    auto ids = idList(list, ',', bosses, "\"list_boss_id\"", check);
    // Counts the items, repeats included, so "5,5" is two bosses. An empty text has already failed
    // in idList().
    if (check.ok() && (ids.empty() || ids.size() > EditorRules::kMaxBossesPerNode)) {
      check.fail("\"list_boss_id\" must hold 1 to 3 boss ids");
    }
  }
  if (check.ok()) checkOverrides(overrides, check);
  // Goes through each reward before any is merged, so the merge further down can take every number
  // without testing again.
  for (auto& [key, value] : gift.items()) {
    auto number = jsonInteger(value);
    if (!number) {
      check.fail("\"gift\" \"" + key + "\" must be a whole number");
      break;
    }
    inRange(*number, 0, INT32_MAX, "\"gift\" \"" + key + "\"", check);
  }
  if (!check.ok()) return {check.error, "", ""};

  // Works on a copy of the whole record, so fields that the editor does not send are written back
  // as they were.
  json record = nodes.list[static_cast<std::size_t>(position)];
  // The rewards the save does not name stay as they were (the form edits only experience).
  json storedGift = json::object();
  // Inside the record the gift is itself JSON text, not a nested object. One that is missing or
  // cannot be read starts as an empty object.
  if (auto it = record.find(keys::kGift); it != record.end() && it->is_string()) {
    storedGift = json::parse(it->get<std::string>(), nullptr, false);
    if (!storedGift.is_object()) storedGift = json::object();
  }
  // Stored {"gold":100,"exp":50} with a save of {"exp":"80"} becomes {"gold":100,"exp":80}: the
  // named key is replaced, the text turns into a number and the gold stays.
  for (auto& [key, value] : gift.items())
    storedGift[key] = *jsonInteger(value);
  record[keys::kMaxTurn] = maxTurn;
  record[keys::kPowerCost] = powerCost;
  record[keys::kBossKeyId] = bossKey;
  record[keys::kListBossId] = list;
  // Unlike the gift, the overrides are replaced as a whole: an entry missing from the save is gone
  // afterwards.
  record[keys::kOverrideConfig] = overrides.dump();
  record[keys::kGift] = storedGift.dump();
  store.updateEditedRecord("mapconfig", position, record.dump());
  return {"", "mapconfig", "node " + std::to_string(node)};
}

// Follows the same two rounds as saveNode(): the parameters' types first, then their values
// against the stored bosses and skills.
EditOutcome saveBoss(Store& store, const proto::Object& params) {
  Check check;
  const std::int32_t id = needInt(params, keys::kId, check);
  const std::string name = needText(params, keys::kName, check);
  const std::string skills = needText(params, keys::kSkillId, check);
  const std::int32_t branch = needInt(params, keys::kBranch, check);
  const std::int32_t diff = needInt(params, keys::kDiff, check);
  const std::int32_t hp = needInt(params, keys::kHp, check);
  float damage = 0;
  // The damage may arrive as a float, a double or an int, so each type is tried in turn. The last
  // branch is reached when none fits, and has() then tells a wrong type from a missing key.
  if (auto f = params.tryGetFloat(keys::kDamage)) {
    damage = *f;
  } else if (auto d = params.tryGetDouble(keys::kDamage)) {
    damage = static_cast<float>(*d);
  } else if (auto i = params.tryGetInt(keys::kDamage)) {
    damage = static_cast<float>(*i);
  } else {
    check.fail(params.has(keys::kDamage) ? "\"damage\" must be a number" : "\"damage\" is missing");
  }
  if (!check.ok()) return {check.error, "", ""};

  Records bosses = load(store, "bossconfig");
  Records skillRecords = load(store, "skillconfig");
  const std::int64_t position = bosses.find(id);
  if (position < 0) check.fail("there is no boss " + std::to_string(id));
  // The limit counts bytes, so a name in UTF-8 with letters of several bytes may hold fewer than
  // 64 letters.
  if (name.empty() || name.size() > EditorRules::kMaxNameBytes) {
    check.fail("\"name\" must have 1 to 64 bytes");
  }
  // Called for its checks alone; the record keeps the text as sent, so the returned ids are
  // dropped. At least one skill is needed, because an empty text is not an id.
  if (check.ok()) idList(skills, '_', skillRecords, "\"skill_id\"", check);
  inRange(branch, 1, EditorRules::kBranches, "\"branch\"", check);
  inRange(diff, 0, 100, "\"diff\"", check);
  inRange(hp, 1, INT32_MAX, "\"hp\"", check);
  // NaN is not below 0, so the test for a finite value has to stand beside the comparison.
  if (!std::isfinite(damage) || damage < 0) check.fail("\"damage\" must be a number of 0 or more");
  if (!check.ok()) return {check.error, "", ""};

  json record = bosses.list[static_cast<std::size_t>(position)];
  record[keys::kName] = name;
  record[keys::kSkillId] = skills;
  record[keys::kBranch] = branch;
  record[keys::kDiff] = diff;
  record[keys::kHp] = hp;
  // A JSON number is held as a double, so the float goes through tidy() to keep the widening's
  // extra digits out of the record.
  record[keys::kDamage] = tidy(damage);
  store.updateEditedRecord("bossconfig", position, record.dump());
  return {"", "bossconfig", "boss " + std::to_string(id)};
}

// Checks the sent parameters and merges them into the stored ones, as saveNode() does with the
// gift.
EditOutcome saveSkill(Store& store, const proto::Object& params) {
  Check check;
  const std::int32_t id = needInt(params, keys::kSkillId, check);
  json config = needJsonObject(params, keys::kConfig, check);
  if (!check.ok()) return {check.error, "", ""};
  Records skills = load(store, "skillconfig");
  const std::int64_t position = skills.find(id);
  if (position < 0) check.fail("there is no skill " + std::to_string(id));
  checkSkillParameters(config, "\"config\"", check);
  if (!check.ok()) return {check.error, "", ""};

  json record = skills.list[static_cast<std::size_t>(position)];
  // The parameters the save does not name stay as they were (the form saves three of four).
  json stored = json::object();
  if (auto it = record.find(keys::kConfig); it != record.end() && it->is_string()) {
    stored = json::parse(it->get<std::string>(), nullptr, false);
    if (!stored.is_object()) stored = json::object();
  }
  // Each value passed checkSkillParameters() above, so jsonInteger() has a number to give here.
  for (auto& [key, value] : config.items())
    stored[key] = *jsonInteger(value);
  // Counted after the merge, because stored parameters take up room too: three stored and two new
  // names make five and are refused. Nothing has been written at this point.
  if (stored.size() > EditorRules::kMaxSkillParameters) {
    return {"a skill has at most 4 parameters", "", ""};
  }
  record[keys::kConfig] = stored.dump();
  store.updateEditedRecord("skillconfig", position, record.dump());
  return {"", "skillconfig", "skill " + std::to_string(id)};
}

// Accepts exactly 64 lower-case hex digits; a hash in upper case counts as a name and would be
// hashed again.
bool isHash(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

EditorRules::EditorRules(const std::vector<std::string>& editors) {
  // Empty entries are skipped, or a blank line in the settings would give the role to the hash of
  // an empty name. The set merges an account listed both by name and by hash.
  for (const std::string& e : editors)
    if (!e.empty()) hashes_.insert(storedNameOf(e));
}

// handle() sends every command but the node and boss ones to saveSkill(), so callers ask here
// first. A new editor command has to be added in both places.
bool EditorRules::isEditorCommand(const std::string& cmd) {
  return cmd == keys::kUpdateConfigNode || cmd == keys::kUpdateConfigBoss ||
         cmd == keys::kUpdateConfigSkill;
}

std::string EditorRules::storedNameOf(const std::string& nameOrHash) {
  // Applying this twice changes nothing, since its own result passes isHash().
  return isHash(nameOrHash) ? nameOrHash : Sha256::hex(nameOrHash);
}

EditOutcome EditorRules::handle(Store& store, const std::string& nameHash, const std::string& cmd,
                                const proto::Object& params) const {
  // The role is tested before the store is read or any parameter is looked at.
  if (!isEditor(nameHash)) {
    // The log carries the first 12 digits of the hash, enough to tell accounts apart in practice.
    ServerLog::warning("editor: " + cmd + " refused: account " + nameHash.substr(0, 12) +
                       " has no editor role");
    return {cmd + ": this account may not edit the configuration", "", ""};
  }
  EditOutcome out;
  if (cmd == keys::kUpdateConfigNode) {
    out = saveNode(store, params);
  } else if (cmd == keys::kUpdateConfigBoss) {
    out = saveBoss(store, params);
  } else {
    out = saveSkill(store, params);
  }
  if (!out.error.empty()) {
    // The command is put in front once, here, so the log line and the error returned to the caller
    // read the same.
    out.error = cmd + " refused: " + out.error;
    ServerLog::warning("editor: account " + nameHash.substr(0, 12) + ": " + out.error);
  } else {
    ServerLog::info("editor: account " + nameHash.substr(0, 12) + " saved " + out.what);
  }
  return out;
}

}  // namespace qv::server
