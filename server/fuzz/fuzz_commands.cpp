// Fuzz target for every command's parameter checks and rules: GameRules::handle on a real
// SQLite store in a temporary folder, fed with typed parameter objects built from the input.
//
// Input: a profile byte, then commands, each
//   command byte (an index into cmd::kRequests), clock byte (moves the server's clock),
//   entry count byte, entries: key byte (an index into key::kAll, or a raw key), type byte, value.
// Every parameter object goes through the binary codec first, so the rules see only what a
// client could send. Each input runs in one transaction that is rolled back, so inputs do not
// depend on one another and a kept input replays the same way.
//
// Checks, after every command: a bad request or a refusal changes nothing; an answer carries
// "stts" 0 or 1 (0 exactly when refused) and encodes; the profile stays in its bounds; an
// editor's save (the advanced profile is an editor) leaves configuration answers that encode.
// QV_FUZZ_VERBOSE=1 prints every command with its parameters and outcome (for replays).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "protocol/Codec.h"
#include "protocol/Commands.h"
#include "server/ContentImport.h"
#include "server/EditorRules.h"
#include "server/GameRules.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace {

using namespace qv;
using proto::Object;
using proto::ValueType;

void check(bool condition) {
  if (!condition) std::abort();
}

// A small campaign in the data files' formats: numbers as JSON numbers and as text.
const char* kMapConfig = R"([
 {"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{}"},
 {"node":"2","map_id":1,"list_boss_id":"3","max_turn":"15","power_cost":"8",
  "gift":"{\"exp\":\"100\",\"gold\":200}","require":"","boss_key_id":3,"override_config":"{}"},
 {"node":3,"map_id":1,"list_boss_id":"4,5,6","max_turn":25,"power_cost":60,
  "gift":"{\"exp\":12,\"exp_storage\":3000,\"gold\":0}","require":"","boss_key_id":6,
  "override_config":"{\"boss1\":{\"hp\":900}}"}])";
const char* kBossConfig =
    R"([{"id":1,"name":"Ember","hp":300,"skill_id":"1","damage":12.5,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":"400","skill_id":"2_3","damage":"8","diff":2,"branch":2}])";
const char* kMonsterConfig =
    R"([{"id":1,"name":"Sprout","hp":100,"skill_id":"","damage":10,"branch":1}])";
const char* kSkillConfig = R"([{"skill_id":1,"detail":"freeze","config":"{\"percent\":50}"}])";
const char* kGameConfig = R"({"game_data":{"upgrade_monster":[0,100,"200",300,400,500,600,700,
 800,900,1000,1100,1200,1300,1400,1500]}})";

constexpr std::int64_t kStartTime = 1'700'000'000;

struct World {
  std::filesystem::path root;
  std::unique_ptr<server::Store> store;
  std::unique_ptr<server::GameRules> rules;
  std::int64_t now = kStartTime;
  std::int64_t users[2] = {0, 0};  // a new player and one far into the campaign
  bool verbose = false;            // QV_FUZZ_VERBOSE=1: print each command and its outcome
  bool configChanged = false;      // an editor's save in this input: records to reload after it
};

World* world = nullptr;

void removeWorld() {
  if (!world) return;
  world->rules.reset();
  world->store.reset();
  std::error_code ec;
  std::filesystem::remove_all(world->root, ec);
}

void write(const std::filesystem::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

World& theWorld() {
  if (world) return *world;
  world = new World;
  world->verbose = std::getenv("QV_FUZZ_VERBOSE") != nullptr;
  server::ServerLog::setSink([](server::ServerLog::Level, std::string_view) {});
  std::string pattern =
      (std::filesystem::temp_directory_path() / "qv-fuzz-commands-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr);
  world->root = pattern;
  std::filesystem::create_directories(world->root / "content" / "configs");
  const std::filesystem::path configs = world->root / "content" / "configs";
  write(configs / "mapconfig", kMapConfig);
  write(configs / "bossconfig", kBossConfig);
  write(configs / "monsterconfig", kMonsterConfig);
  write(configs / "skillconfig", kSkillConfig);
  write(configs / "gameconfig", kGameConfig);
  std::string error;
  world->store = server::Store::open((world->root / "fuzz.db").string(), error);
  check(world->store != nullptr);
  auto content = server::ContentImport::read((world->root / "content").string(), error);
  check(content.has_value());
  server::ContentImport::import(*world->store, *content, false, kStartTime);
  world->rules = std::make_unique<server::GameRules>(
      *world->store, [] { return world->now; }, 4096);
  // The advanced player is also an editor, so the editor's saves are checked and applied.
  world->rules->setEditors(server::EditorRules({"veteran"}));
  std::atexit(removeWorld);

  server::Store& store = *world->store;
  store.begin();
  world->users[0] = world->rules->login(server::EditorRules::storedNameOf("fresh")).userId;
  world->users[1] = world->rules->login(server::EditorRules::storedNameOf("veteran")).userId;
  server::UserRow veteran = *store.user(world->users[1]);
  veteran.node = 3;
  veteran.gold = 2500;
  veteran.power = 40;
  veteran.expStorage = 300;
  store.updateUser(veteran);
  const std::int32_t levels[] = {1, 2, 15, 5, 1, 9};
  const std::int64_t exps[] = {0, 150, 5000, 99, 1000, 20};
  for (int i = 0; i < 6; ++i)
    store.updateMonster(veteran.id, server::MonsterRow{i + 1, exps[i], levels[i]});
  store.commit();
  return *world;
}

// Reads the input front to back; past its end every read is zero.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  bool empty() const { return pos_ >= data_.size(); }
  std::uint8_t u8() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  std::uint64_t bigEndian(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v = (v << 8) | u8();
    return v;
  }
  std::string text(std::size_t n) {
    std::string out;
    while (n-- > 0 && !empty())
      out.push_back(static_cast<char>(u8()));
    return out;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

constexpr std::size_t kKeyCount = std::size(proto::key::kAll);

void putEntries(Bytes& in, Object& out, int depth);

Object nestedObject(Bytes& in, int depth) {
  Object o;
  if (depth < 3) putEntries(in, o, depth + 1);
  return o;
}

void putEntry(Bytes& in, Object& out, int depth) {
  const std::uint8_t keyByte = in.u8();
  std::string key =
      keyByte < kKeyCount ? std::string(proto::key::kAll[keyByte]) : in.text(in.u8() % 16);
  switch (static_cast<ValueType>(in.u8() % 9 + 1)) {
    case ValueType::Int:
      out.putInt(std::move(key), static_cast<std::int32_t>(in.bigEndian(4)));
      break;
    case ValueType::Long:
      out.putLong(std::move(key), static_cast<std::int64_t>(in.bigEndian(8)));
      break;
    case ValueType::Bool:
      out.putBool(std::move(key), (in.u8() & 1) != 0);
      break;
    case ValueType::Float: {
      const auto bits = static_cast<std::uint32_t>(in.bigEndian(4));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      out.putFloat(std::move(key), f);
      break;
    }
    case ValueType::Double: {
      const std::uint64_t bits = in.bigEndian(8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      out.putDouble(std::move(key), d);
      break;
    }
    case ValueType::String:
      out.putString(std::move(key), in.text(in.u8()));
      break;
    case ValueType::IntArray: {
      std::vector<std::int32_t> ints(in.u8() % 64);
      for (auto& v : ints)
        v = static_cast<std::int32_t>(in.bigEndian(4));
      out.putIntArray(std::move(key), std::move(ints));
      break;
    }
    case ValueType::ObjectArray: {
      std::vector<Object> list(in.u8() % 4);
      for (auto& o : list)
        o = nestedObject(in, depth);
      out.putObjectArray(std::move(key), std::move(list));
      break;
    }
    case ValueType::Object:
      out.putObject(std::move(key), nestedObject(in, depth));
      break;
  }
}

void putEntries(Bytes& in, Object& out, int depth) {
  const int count = in.u8() % 12;
  for (int i = 0; i < count && !in.empty(); ++i)
    putEntry(in, out, depth);
}

auto userFields(const server::UserRow& u) {
  return std::tie(u.node, u.elo, u.gold, u.gem, u.power, u.powerSince, u.level, u.expStorage,
                  u.userConfig, u.battleNode, u.battleState, u.bossesDied, u.battleStorageGain,
                  u.battleAnswer);
}

struct Snapshot {
  server::UserRow user;
  std::vector<server::MonsterRow> monsters;
  bool operator==(const Snapshot& o) const {
    if (userFields(user) != userFields(o.user) || monsters.size() != o.monsters.size())
      return false;
    for (std::size_t i = 0; i < monsters.size(); ++i) {
      const auto& a = monsters[i];
      const auto& b = o.monsters[i];
      if (a.id != b.id || a.exp != b.exp || a.level != b.level) return false;
    }
    return true;
  }
};

Snapshot snapshot(server::Store& store, std::int64_t userId) {
  auto user = store.user(userId);
  check(user.has_value());
  return Snapshot{*user, store.monsters(userId)};
}

std::vector<std::string> allRecords(server::Store& store) {
  std::vector<std::string> out;
  for (const char* kind : server::kConfigKinds) {
    for (std::string& record : store.configRecords(kind))
      out.push_back(std::move(record));
  }
  return out;
}

void checkBounds(const Snapshot& s) {
  using server::GameRules;
  check(s.user.power >= 0 && s.user.power <= GameRules::kMaxPower);
  check(s.user.gold >= 0);
  check(s.user.expStorage >= 0 && s.user.expStorage <= GameRules::kMaxExpStorage);
  check(s.user.node >= 1 && s.user.node <= 3);
  check(s.user.battleState >= server::kNoBattle && s.user.battleState <= server::kBattleClosed);
  for (const auto& m : s.monsters) {
    check(m.exp >= 0);
    check(m.level >= 1 && m.level < GameRules::kLevelLimit);
  }
}

void runCommand(World& w, std::int64_t userId, Bytes& in) {
  const std::string_view command =
      proto::cmd::kRequests[in.u8() % std::size(proto::cmd::kRequests)];
  w.now += (static_cast<std::int64_t>(in.u8()) - 32) * 60;
  Object built;
  putEntries(in, built, 0);
  // Only what a client could send reaches the rules: finite numbers, valid UTF-8, in bounds.
  auto wire = proto::encodeObject(built);
  if (!wire) return;
  auto params = proto::decodeObject(*wire);
  if (!params) return;

  server::Store& store = *w.store;
  const Snapshot before = snapshot(store, userId);
  const bool editing = server::EditorRules::isEditorCommand(std::string(command));
  const std::vector<std::string> recordsBefore =
      editing ? allRecords(store) : std::vector<std::string>{};
  store.savepoint();
  server::CommandOutcome outcome;
  try {
    outcome = w.rules->handle(userId, std::string(command), *params);
  } catch (const server::StoreError&) {
    check(false);  // a command may not break the store
  }
  const Snapshot after = snapshot(store, userId);
  if (w.verbose) {
    std::fprintf(
        stderr, "  %.*s %s -> %s\n", static_cast<int>(command.size()), command.data(),
        params->toJson().c_str(),
        outcome.badRequest.empty() ? outcome.answer.toJson().c_str() : outcome.badRequest.c_str());
  }
  const bool unchanged = after == before && (!editing || allRecords(store) == recordsBefore);
  if (!outcome.badRequest.empty()) {
    check(outcome.answer.empty());
    check(unchanged);
    store.rollbackSavepoint();
    return;
  }
  store.releaseSavepoint();
  auto status = outcome.answer.tryGetInt(proto::key::kStatus);
  check(status.ok() && (*status == 0 || *status == 1));
  check(outcome.refused == (*status == 0));
  if (outcome.refused) check(unchanged);
  check(proto::encodeObject(outcome.answer).ok());
  checkBounds(after);
  if (!outcome.configChanged.empty()) {
    // What a save leaves is sent to every client: each configuration answer must encode.
    w.configChanged = true;
    for (const auto& [name, answer] : w.rules->configAnswers())
      check(proto::encodeObject(answer).ok());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = theWorld();
  Bytes in(std::span<const std::uint8_t>(data, size));
  const std::int64_t userId = w.users[in.u8() & 1];
  w.now = kStartTime;
  w.store->begin();
  for (int i = 0; i < 8 && !in.empty(); ++i)
    runCommand(w, userId, in);
  w.store->rollback();
  if (w.configChanged) {
    w.rules->reloadConfig();  // the rules' copy of the records, back to the rolled-back store
    w.configChanged = false;
  }
  return 0;
}
