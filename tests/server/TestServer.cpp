/*
 * Supplies what the server tests run on: a temporary content folder, a ServerApp started on it,
 * and direct SQL access to its database. TestServer owns the folder for its whole life, while each
 * start() builds a new ServerApp on the same files, so data outlives a restart. The app reads its
 * time from a shared counter that the test moves. The SQL helpers open their own connection for
 * each call and wait for locks, so they also work while the server runs.
 */
#include "TestServer.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "server/ContentImport.h"

namespace qv::server::test {
namespace fs = std::filesystem;

namespace {

// Three nodes; numbers written both as JSON numbers and as strings, as the data files allow.
const char* kMapConfig = R"([
 {"node":1,"map_id":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":2,
  "override_config":"{}"},
 {"node":"2","map_id":1,"list_boss_id":"3","max_turn":"15","power_cost":"8",
  "gift":"{\"exp\":\"100\",\"gold\":200}","require":"","boss_key_id":3,"override_config":"{}"},
 {"node":3,"map_id":1,"list_boss_id":"4,5,6","max_turn":25,"power_cost":60,
  "gift":"{\"exp\":12,\"exp_storage\":3000,\"gold\":0}","require":"","boss_key_id":6,
  "override_config":"{\"boss1\":{\"hp\":900}}"}
])";
// Here too both forms occur: hp is 300 and "400", damage is 12.5 and "8".
const char* kBossConfig =
    R"([{"id":1,"name":"Ember","hp":300,"skill_id":"1","damage":12.5,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":"400","skill_id":"2_3","damage":"8","diff":2,"branch":2}])";
const char* kMonsterConfig =
    R"([{"id":1,"name":"Sprout","hp":100,"skill_id":"","damage":10,"branch":1},
 {"id":2,"name":"Pebble","hp":120,"skill_id":"","damage":9.5,"branch":2}])";
const char* kSkillConfig = R"([{"skill_id":1,"detail":"freeze","config":"{\"percent\":50}"}])";
const char* kGameConfig = R"({"version_build":{"android":"1.0"},
 "server":{"ip":"127.0.0.1","port":9933,"port_web":9934,"zone":"Quorvent"},
 "version":{"main":{"h_android":"0123456789abcdef0123456789abcdef"}},
 "game_data":{"upgrade_monster":[0,100,"200",300,400,500,600,700,800,900,1000,1100,1200,1300,
                                 1400,1500]}})";

}  // namespace

// The process id and a random number in the name keep test processes that run at the same time out
// of each other's folders. The data folder of db() is not created here.
TempContent::TempContent() {
  std::random_device rd;
  root_ = fs::temp_directory_path() /
          ("qv-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(root_ / "content" / "configs");
  fs::create_directories(root_ / "content" / "AssetBundlesExport" / "Android");
  write("configs/mapconfig", kMapConfig);
  write("configs/bossconfig", kBossConfig);
  write("configs/monsterconfig", kMonsterConfig);
  write("configs/skillconfig", kSkillConfig);
  write("configs/gameconfig", kGameConfig);
  write("AssetBundlesExport/Android/main", std::string(100000, 'b'));
}

TempContent::~TempContent() {
  std::error_code ec;
  // The overload with an error code does not throw when something cannot be removed, as a
  // destructor must not.
  fs::remove_all(root_, ec);
}

std::unique_ptr<Store> openStore(const TempContent& files, std::string& error) {
  // The content is read before the store is opened, so unreadable content returns early and no
  // database file is touched.
  auto content = ContentImport::read(files.content().string(), error);
  if (!content) return nullptr;
  auto store = Store::open(files.db().string(), error);
  if (store) ContentImport::import(*store, *content, false, TestServer::kStartTime);
  return store;
}

void TempContent::write(const std::string& relative, const std::string& text) const {
  fs::path path = root_ / "content" / relative;
  fs::create_directories(path.parent_path());
  // Opening truncates, so writing a path again replaces the file. The temporary stream closes at
  // the end of the statement, which puts the text on disk before a server starts.
  std::ofstream(path, std::ios::binary) << text;
}

// now_ refers to the counter that nowShared_ owns, so nowShared_ has to be declared, and thus
// initialised, before it.
TestServer::TestServer(std::function<void(ServerSettings&)> tweak)
    : tweak_(std::move(tweak)),
      nowShared_(std::make_shared<std::atomic<std::int64_t>>(kStartTime)),
      now_(*nowShared_) {}

TestServer::~TestServer() {
  stop();
}

bool TestServer::start() {
  // The previous app has to let go of the database and its ports before a new one opens the same
  // file.
  stop();
  ServerSettings settings;
  settings.host = "127.0.0.1";
  settings.port = 0;
  settings.httpPort = 0;
  settings.contentDir = files_.content().string();
  settings.dbPath = files_.db().string();
  // The tweak runs after the defaults and on every start, so it can override any of them and still
  // holds after a restart.
  if (tweak_) tweak_(settings);
  // The clock function holds its own share of the counter, so the counter lives as long as the app
  // can ask for the time, and advance() is seen at once.
  auto now = nowShared_;
  app_ = std::make_unique<ServerApp>(settings, [now] { return now->load(); });
  std::string error = app_->open();
  if (!error.empty()) {
    app_.reset();
    return false;
  }
  // Port 0 was asked for, so the real numbers are known only after open(). They can differ after a
  // restart, so clients must ask again.
  gamePort_ = app_->gamePort();
  httpPort_ = app_->httpPort();
  app_->start();
  return true;
}

void TestServer::stop() {
  // Destroying the app is the whole stop, and it does nothing when none runs. The port numbers
  // keep their last values.
  app_.reset();
}

void sqlExec(const std::filesystem::path& path, const std::string& statement) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open db");
  // Waits up to 5 seconds for a lock that the server may hold at this moment.
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
  // The message is copied before it is freed, and the throw comes after the close, so a failing
  // statement leaks neither.
  std::string text = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sql: " + text);
}

std::int64_t sqlInt(const std::filesystem::path& path, const std::string& query) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open db");
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  // -1 comes back when the query does not compile or gives no row. A NULL in the first column
  // reads as 0 instead.
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

std::string sqlText(const std::filesystem::path& path, const std::string& query) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open db");
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    // The text belongs to the statement, so it is copied before the finalize. A NULL column gives
    // a null pointer and leaves the result empty.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (text) value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

}  // namespace qv::server::test
