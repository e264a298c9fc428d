#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::server {

// A failed SQLite call; the caller rolls back whatever the command had changed.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UserRow {
  std::int64_t id = 0;
  std::string nameHash;
  std::int32_t node = 1;
  std::int32_t elo = 1000;
  std::int64_t gold = 1000;
  std::int32_t gem = 0;
  std::int32_t power = 100;
  std::int64_t powerSince = 0;  // server time (s) from which the next power point is counted
  std::int32_t level = 1;
  std::int64_t expStorage = 0;
  std::string userConfig = "{\"mute\":0}";
  // The last campaign battle: opened by a power payment, closed by its report.
  std::int32_t battleNode = 0;
  std::int32_t battleState = 0;  // kNoBattle, kBattleOpen, kBattleClosed
  std::int32_t bossesDied = 0;
  std::int64_t battleStorageGain = 0;
  std::string battleAnswer;  // JSON of the answer that closed it, repeated for a late duplicate
};

// A campaign battle the server issued a seed for, with what its replay needs exactly as it was
// at issue time: the node, the party as the server knew it, and the key of the records snapshot.
struct OpenBattleRow {
  std::int32_t node = 0;
  std::uint64_t seed = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> party;  // monster id, level; party order
  std::string recordsKey;                                    // a row of battle_records
  std::int64_t issuedAt = 0;                                 // server time (s)
};

struct MonsterRow {
  std::int32_t id = 0;
  std::int64_t exp = 0;
  std::int32_t level = 1;
};

inline constexpr std::int32_t kNoBattle = 0;
inline constexpr std::int32_t kBattleOpen = 1;
inline constexpr std::int32_t kBattleClosed = 2;

// The kinds of configuration records, as their data files are named.
inline constexpr const char* kConfigKinds[] = {"mapconfig", "bossconfig", "monsterconfig",
                                               "skillconfig"};

// One stored configuration record: its JSON text and whether an editor changed it since the
// content was last imported (such records survive a content import).
struct ConfigRow {
  std::string record;
  bool edited = false;
};

// The server's SQLite file: profiles, monsters and the configuration records. WAL with
// synchronous=FULL, so a committed change survives a crash of the process or the machine.
class Store {
 public:
  static constexpr int kSchemaVersion = 3;

  // Opens (creating and migrating as needed). The configuration records come from the content
  // import (ContentImport). Returns nullptr with `error` set when the file cannot be used.
  static std::unique_ptr<Store> open(const std::string& path, std::string& error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int schemaVersion();
  std::vector<std::string> configRecords(const std::string& kind);
  std::string gameData();

  // Configuration records with their edited marks, in list order.
  std::vector<ConfigRow> configRows(const std::string& kind);
  // Replaces every record of a kind, in this order.
  void replaceConfigRows(const std::string& kind, const std::vector<ConfigRow>& rows);
  // Rewrites the record at a list position (0-based) and marks it edited.
  void updateEditedRecord(const std::string& kind, std::int64_t position,
                          const std::string& record);
  void setGameData(const std::string& data);
  // The hash of the content the records were last imported from ("" before any import).
  std::string contentHash();
  void setContentHash(const std::string& hash, std::int64_t importedAt);

  std::optional<UserRow> findUser(const std::string& nameHash);
  std::optional<UserRow> user(std::int64_t id);
  // A new profile with its starting monsters; `now` starts its power clock.
  UserRow createUser(const std::string& nameHash, std::int64_t now);
  void updateUser(const UserRow& user);
  std::vector<MonsterRow> monsters(std::int64_t userId);
  std::optional<MonsterRow> monster(std::int64_t userId, std::int32_t monsterId);
  void updateMonster(std::int64_t userId, const MonsterRow& monster);
  std::int64_t userCount();

  // The open campaign battle of a player (one at most; the next battle replaces it), and the
  // records snapshots the open battles were started on (StoreBattles.cpp).
  void putOpenBattle(std::int64_t userId, const OpenBattleRow& battle);
  std::optional<OpenBattleRow> openBattle(std::int64_t userId);
  void removeOpenBattle(std::int64_t userId);
  bool hasRecordsSnapshot(const std::string& key);
  // Stores a snapshot under its key and drops the ones no open battle refers to any more.
  void putRecordsSnapshot(const std::string& key, const std::string& snapshot, std::int64_t now);
  std::optional<std::string> recordsSnapshot(const std::string& key);
  std::int64_t recordsSnapshotCount();

  // One transaction holds many commands (committed together); each command runs inside a
  // savepoint so that a failing command undoes only itself.
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const { return inTransaction_; }
  void savepoint();
  void releaseSavepoint();
  void rollbackSavepoint();

 private:
  explicit Store(sqlite3* db);
  void exec(const char* sql);
  sqlite3_stmt* statement(const char* sql);
  void migrate();

  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> statements_;
  bool inTransaction_ = false;
};

}  // namespace qv::server
