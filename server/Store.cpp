/*
 * Keeps users, their monsters, the configuration records and the content state in one SQLite
 * database. open() sets up the connection and brings the schema up to date before it hands out a
 * Store. The methods then run prepared statements from a shared cache through StoreQuery. They
 * open no transaction themselves: the caller groups writes between begin() and commit(), and can
 * undo a single command inside that group with a savepoint.
 */
#include "server/Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "server/ServerLog.h"
#include "server/StoreQuery.h"

namespace qv::server {
namespace {

using Query = StoreQuery;

// SQLite integers have 64 bits. A plain cast would wrap 3000000000 to -1294967296; clamping gives
// 2147483647.
std::int32_t clampInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// readUser fetches these columns by index, so the order here and the numbers there must change
// together. A new column is simplest to add at the end.
constexpr const char* kUserColumns =
    "id, name_hash, node, elo, gold, gem, power, power_since, level, exp_storage, user_config, "
    "battle_node, battle_state, bosses_died, battle_storage_gain, battle_answer";

// Reads the current row, so step() must have returned true before. Gold, power_since, exp_storage
// and battle_storage_gain keep their 64 bits; the other numbers except the id are clamped.
UserRow readUser(Query& q) {
  UserRow u;
  u.id = q.integer(0);
  u.nameHash = q.text(1);
  u.node = clampInt(q.integer(2));
  u.elo = clampInt(q.integer(3));
  u.gold = q.integer(4);
  u.gem = clampInt(q.integer(5));
  u.power = clampInt(q.integer(6));
  u.powerSince = q.integer(7);
  u.level = clampInt(q.integer(8));
  u.expStorage = q.integer(9);
  u.userConfig = q.text(10);
  u.battleNode = clampInt(q.integer(11));
  u.battleState = clampInt(q.integer(12));
  u.bossesDied = clampInt(q.integer(13));
  u.battleStorageGain = q.integer(14);
  u.battleAnswer = q.text(15);
  return u;
}

}  // namespace

Store::Store(sqlite3* db) : db_(db) {}

Store::~Store() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones. A transaction left open is rolled back, not committed.
  for (auto& [sql, stmt] : statements_)
    sqlite3_finalize(stmt);
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

std::unique_ptr<Store> Store::open(const std::string& path, std::string& error) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent to create. A failure here is not reported by itself; if the
  // folder is missing, opening the database fails below and gives the error.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still returns a handle, which holds the message and has to be closed,
    // in that order. It is null when memory ran out, and closing null does nothing.
    error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // The Store owns the connection from here on, so the error return below closes it too.
  std::unique_ptr<Store> store(new Store(db));
  try {
    sqlite3_busy_timeout(db, 2000);
    store->exec("PRAGMA journal_mode=WAL");
    // With a write-ahead log, FULL syncs the log at each commit, so that a committed change
    // survives a power cut; NORMAL could lose the latest ones.
    store->exec("PRAGMA synchronous=FULL");
    store->exec("PRAGMA foreign_keys=ON");
    store->migrate();
  } catch (const StoreError& e) {
    error = "database " + path + ": " + e.what();
    return nullptr;
  }
  return store;
}

void Store::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    // SQLite allocated the message; it is copied and freed before the throw, which would otherwise
    // leak it.
    sqlite3_free(message);
    throw StoreError("sqlite: " + text);
  }
}

// Prepares a statement on first use and keeps it until the destructor, so callers must not
// finalize it. Queries that share a cached statement also share its cursor and bindings, so they
// must not run at the same time.
sqlite3_stmt* Store::statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  // Stored only after a successful prepare, so a failure leaves no null entry behind.
  statements_[sql] = stmt;
  return stmt;
}

int Store::schemaVersion() {
  Query q(db_, statement("PRAGMA user_version"));
  return q.step() ? static_cast<int>(q.integer(0)) : 0;
}

// Runs the steps the file lacks, oldest first: a new file reports version 0 and takes them all,
// while one at version 1 skips the first block. The steps and the new version number share one
// transaction, so a failure leaves the old schema. To change the schema, add a step and raise
// kSchemaVersion; editing an old step would not reach existing databases.
void Store::migrate() {
  int version = schemaVersion();
  if (version > kSchemaVersion) {
    throw StoreError("schema version " + std::to_string(version) +
                     " is newer than this server knows (" + std::to_string(kSchemaVersion) + ")");
  }
  if (version == kSchemaVersion) return;
  // IMMEDIATE takes the write lock at once, not at the first write.
  exec("BEGIN IMMEDIATE");
  try {
    if (version < 1) {
      exec(
          "CREATE TABLE users ("
          " id INTEGER PRIMARY KEY, name_hash TEXT NOT NULL UNIQUE,"
          " node INTEGER NOT NULL, elo INTEGER NOT NULL, gold INTEGER NOT NULL,"
          " gem INTEGER NOT NULL, power INTEGER NOT NULL, power_since INTEGER NOT NULL,"
          " level INTEGER NOT NULL, exp_storage INTEGER NOT NULL, user_config TEXT NOT NULL,"
          " battle_node INTEGER NOT NULL DEFAULT 0, battle_state INTEGER NOT NULL DEFAULT 0,"
          " bosses_died INTEGER NOT NULL DEFAULT 0,"
          " battle_storage_gain INTEGER NOT NULL DEFAULT 0,"
          " battle_answer TEXT NOT NULL DEFAULT '');"
          "CREATE TABLE monsters ("
          " user_id INTEGER NOT NULL REFERENCES users(id), monster_id INTEGER NOT NULL,"
          " level INTEGER NOT NULL, exp INTEGER NOT NULL, PRIMARY KEY (user_id, monster_id)"
          ") WITHOUT ROWID;"
          "CREATE TABLE config_records ("
          " kind TEXT NOT NULL, position INTEGER NOT NULL, record TEXT NOT NULL,"
          " PRIMARY KEY (kind, position));"
          "CREATE TABLE game_data (id INTEGER PRIMARY KEY CHECK (id = 1), data TEXT NOT NULL);"
          "INSERT INTO game_data (id, data) VALUES (1, '{}');");
    }
    // SQLite adds a NOT NULL column only with a default that is not null; 0 marks the existing
    // rows as not edited.
    if (version < 2) {
      // Records an editor changed are kept across content imports; the content's hash tells
      // whether the content changed since the last import.
      exec(
          "ALTER TABLE config_records ADD COLUMN edited INTEGER NOT NULL DEFAULT 0;"
          "CREATE TABLE content_state (id INTEGER PRIMARY KEY CHECK (id = 1),"
          " hash TEXT NOT NULL, imported_at INTEGER NOT NULL);");
    }
    // The primary key on user_id allows one open battle per user. Battles can share a
    // battle_records row through its key, and the foreign key keeps that row from being deleted
    // while one refers to it. The index spares that check a scan of the table.
    if (version < 3) {
      // A battle replays on the seed, party and records it was started with: reports are
      // checked against that replay, whatever an editor changed meanwhile.
      exec(
          "CREATE TABLE battle_records (key TEXT PRIMARY KEY, records TEXT NOT NULL,"
          " stored_at INTEGER NOT NULL);"
          "CREATE TABLE open_battles ("
          " user_id INTEGER PRIMARY KEY REFERENCES users(id), node INTEGER NOT NULL,"
          " seed INTEGER NOT NULL, party TEXT NOT NULL,"
          " records_key TEXT NOT NULL REFERENCES battle_records(key),"
          " issued_at INTEGER NOT NULL);"
          "CREATE INDEX open_battles_records ON open_battles (records_key);");
    }
    exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    exec("COMMIT");
  } catch (...) {
    // Calls SQLite directly, since exec() could throw here and hide the first error.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<std::string> Store::configRecords(const std::string& kind) {
  Query q(db_, statement("SELECT record FROM config_records WHERE kind = ? ORDER BY position"));
  q.bind(1, kind);
  std::vector<std::string> out;
  while (q.step())
    out.push_back(q.text(0));
  return out;
}

std::string Store::gameData() {
  Query q(db_, statement("SELECT data FROM game_data WHERE id = 1"));
  return q.step() ? q.text(0) : std::string("{}");
}

std::vector<ConfigRow> Store::configRows(const std::string& kind) {
  Query q(db_,
          statement("SELECT record, edited FROM config_records WHERE kind = ? ORDER BY position"));
  q.bind(1, kind);
  std::vector<ConfigRow> out;
  while (q.step())
    out.push_back({q.text(0), q.integer(1) != 0});
  return out;
}

// Deletes first, because the new rows reuse positions from 0 and would clash with the old ones on
// the primary key. Call it inside a transaction, or a failure between the two parts leaves the
// kind empty or incomplete.
void Store::replaceConfigRows(const std::string& kind, const std::vector<ConfigRow>& rows) {
  {
    Query q(db_, statement("DELETE FROM config_records WHERE kind = ?"));
    q.bind(1, kind);
    q.step();
  }
  std::int64_t position = 0;
  for (const ConfigRow& row : rows) {
    Query q(db_, statement("INSERT INTO config_records (kind, position, record, edited) "
                           "VALUES (?,?,?,?)"));
    q.bind(1, kind).bind(2, position++).bind(3, row.record).bind(4, row.edited ? 1 : 0);
    q.step();
  }
}

// Sets the edited mark along with the text. A position that does not exist changes no row and is
// not reported.
void Store::updateEditedRecord(const std::string& kind, std::int64_t position,
                               const std::string& record) {
  Query q(db_, statement("UPDATE config_records SET record = ?, edited = 1 "
                         "WHERE kind = ? AND position = ?"));
  q.bind(1, record).bind(2, kind).bind(3, position);
  q.step();
}

void Store::setGameData(const std::string& data) {
  Query q(db_, statement("INSERT INTO game_data (id, data) VALUES (1, ?) "
                         "ON CONFLICT (id) DO UPDATE SET data = excluded.data"));
  q.bind(1, data);
  q.step();
}

// Returns "" when no import has been recorded yet.
std::string Store::contentHash() {
  Query q(db_, statement("SELECT hash FROM content_state WHERE id = 1"));
  return q.step() ? q.text(0) : std::string();
}

void Store::setContentHash(const std::string& hash, std::int64_t importedAt) {
  Query q(db_, statement("INSERT INTO content_state (id, hash, imported_at) VALUES (1, ?, ?) "
                         "ON CONFLICT (id) DO UPDATE SET hash = excluded.hash, "
                         "imported_at = excluded.imported_at"));
  q.bind(1, hash).bind(2, importedAt);
  q.step();
}

std::optional<UserRow> Store::findUser(const std::string& nameHash) {
  // Static, so the text is joined once and keeps its address, and repeated calls find the same
  // cached statement.
  static const std::string sql =
      std::string("SELECT ") + kUserColumns + " FROM users WHERE name_hash = ?";
  Query q(db_, statement(sql.c_str()));
  q.bind(1, nameHash);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

std::optional<UserRow> Store::user(std::int64_t id) {
  static const std::string sql = std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?";
  Query q(db_, statement(sql.c_str()));
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return readUser(q);
}

// The starting values are the defaults of UserRow; the battle columns are left to the defaults in
// the schema. name_hash is unique, so a second user with the same hash is refused. The user and
// the monsters are separate inserts, which need a surrounding transaction to succeed or fail
// together.
UserRow Store::createUser(const std::string& nameHash, std::int64_t now) {
  UserRow u;
  u.nameHash = nameHash;
  u.powerSince = now;
  {
    Query q(db_, statement("INSERT INTO users (name_hash, node, elo, gold, gem, power, "
                           "power_since, level, exp_storage, user_config) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?)"));
    q.bind(1, u.nameHash).bind(2, u.node).bind(3, u.elo).bind(4, u.gold).bind(5, u.gem);
    q.bind(6, u.power).bind(7, u.powerSince).bind(8, u.level).bind(9, u.expStorage);
    q.bind(10, u.userConfig);
    q.step();
  }
  // The id column is the table's rowid, so this is the id just assigned.
  u.id = sqlite3_last_insert_rowid(db_);
  // Gives the new user monsters 1 to 6 with 0 experience at level 1.
  for (std::int32_t id = 1; id <= 6; ++id)
    updateMonster(u.id, MonsterRow{id, 0, 1});
  return u;
}

// Writes the whole row except name_hash, so u must come from a current read, or newer values are
// overwritten by old ones. The bind numbers follow the order of the question marks, with the id
// last.
void Store::updateUser(const UserRow& u) {
  Query q(db_, statement("UPDATE users SET node=?, elo=?, gold=?, gem=?, power=?, power_since=?, "
                         "level=?, exp_storage=?, user_config=?, battle_node=?, battle_state=?, "
                         "bosses_died=?, battle_storage_gain=?, battle_answer=? WHERE id=?"));
  q.bind(1, u.node).bind(2, u.elo).bind(3, u.gold).bind(4, u.gem).bind(5, u.power);
  q.bind(6, u.powerSince).bind(7, u.level).bind(8, u.expStorage).bind(9, u.userConfig);
  q.bind(10, u.battleNode).bind(11, u.battleState).bind(12, u.bossesDied);
  q.bind(13, u.battleStorageGain).bind(14, u.battleAnswer).bind(15, u.id);
  q.step();
}

std::vector<MonsterRow> Store::monsters(std::int64_t userId) {
  // Experience is selected before level to match the field order of MonsterRow, the reverse of the
  // order updateMonster inserts them in.
  Query q(db_, statement("SELECT monster_id, exp, level FROM monsters WHERE user_id = ? "
                         "ORDER BY monster_id"));
  q.bind(1, userId);
  std::vector<MonsterRow> out;
  while (q.step())
    out.push_back({clampInt(q.integer(0)), q.integer(1), clampInt(q.integer(2))});
  return out;
}

std::optional<MonsterRow> Store::monster(std::int64_t userId, std::int32_t monsterId) {
  Query q(db_, statement(
                   "SELECT monster_id, exp, level FROM monsters WHERE user_id=? AND monster_id=?"));
  q.bind(1, userId).bind(2, monsterId);
  if (!q.step()) return std::nullopt;
  return MonsterRow{clampInt(q.integer(0)), q.integer(1), clampInt(q.integer(2))};
}

// Inserts the monster, or overwrites level and experience if the user has it already.
void Store::updateMonster(std::int64_t userId, const MonsterRow& m) {
  Query q(db_, statement("INSERT INTO monsters (user_id, monster_id, level, exp) VALUES (?,?,?,?) "
                         "ON CONFLICT (user_id, monster_id) DO UPDATE SET level=excluded.level, "
                         "exp=excluded.exp"));
  q.bind(1, userId).bind(2, m.id).bind(3, m.level).bind(4, m.exp);
  q.step();
}

std::int64_t Store::userCount() {
  Query q(db_, statement("SELECT COUNT(*) FROM users"));
  return q.step() ? q.integer(0) : 0;
}

void Store::begin() {
  exec("BEGIN IMMEDIATE");
  // Set after BEGIN has succeeded, so a failed begin leaves the destructor nothing to roll back.
  // SQLite does not nest BEGIN, so a second call before commit() or rollback() throws.
  inTransaction_ = true;
}

void Store::commit() {
  inTransaction_ = false;
  try {
    exec("COMMIT");
  } catch (...) {
    // A failed COMMIT can leave the transaction open, and the next begin() would then fail. The
    // changes are gone when the error reaches the caller.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Store::rollback() {
  inTransaction_ = false;
  // The result is ignored: after some errors SQLite has already rolled back by itself, and this
  // then fails without effect.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Marks a point inside the open transaction, so that one failing command can be undone while
// earlier ones stay in the same commit.
void Store::savepoint() {
  exec("SAVEPOINT command");
}
void Store::releaseSavepoint() {
  // Keeps the command's changes as part of the outer transaction; they become durable with
  // commit().
  exec("RELEASE command");
}
void Store::rollbackSavepoint() {
  // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must follow to
  // remove it.
  sqlite3_exec(db_, "ROLLBACK TO command", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "RELEASE command", nullptr, nullptr, nullptr);
}

}  // namespace qv::server
