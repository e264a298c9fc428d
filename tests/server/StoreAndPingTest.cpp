/*
 * Runs the real server in this process on temporary content and a SQLite file, and checks what a
 * player or an operator would see. The store tests damage or edit the files between starts and
 * look at the error that open() returns or at the rows left behind. The ping and lock tests talk
 * to a running server through TestClient and wait for an answer or for its absence. Each test
 * builds its own TestServer, so no files are shared between tests.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "TestClient.h"
#include "TestServer.h"
#include "server/ServerLog.h"

namespace qv::server::test {
namespace {

using proto::Object;

// A server on missing or broken content would serve an empty campaign for ever: it refuses to
// start instead, naming the file.
TEST(StoreSeedTest, MissingOrBrokenDataFilesAreRefusedWithAClearError) {
  struct Case {
    const char* what;
    std::function<void(const TempContent&)> breakIt;
    const char* mentions;
  };
  // Each entry damages one part of the otherwise complete content that TempContent writes, so the
  // error can only come from that part.
  const Case cases[] = {
      {"no bossconfig",
       [](const TempContent& f) {
         std::filesystem::remove(f.content() / "configs" / "bossconfig");
       },
       "bossconfig"},
      {"skillconfig not a list",
       [](const TempContent& f) { f.write("configs/skillconfig", "{\"not\":\"a list\"}"); },
       "skillconfig is not a JSON list"},
      {"gameconfig not an object",
       [](const TempContent& f) { f.write("configs/gameconfig", "[]"); },
       "gameconfig is not a JSON object"},
      {"no configs folder",
       [](const TempContent& f) { std::filesystem::remove_all(f.content() / "configs"); },
       "no configs/ folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This server is never started: it only lends its temporary folder. A new one for each case
    // keeps the damage of one case out of the next.
    TestServer server;
    c.breakIt(server.files());
    ServerSettings settings;
    settings.port = 0;
    settings.httpPort = 0;
    settings.contentDir = server.files().content().string();
    settings.dbPath = server.files().db().string();
    ServerApp app(settings);
    std::string error = app.open();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // The content has to be refused before the database is created, so a failed first start leaves
    // no half-filled store behind.
    EXPECT_FALSE(std::filesystem::exists(server.files().db()));
  }
}

TEST(StoreSeedTest, RecordsAreImportedAgainOnlyWhenTheContentChanges) {
  TestServer server;
  ASSERT_TRUE(server.start());
  // The server is stopped first, so that the edit falls between two runs and the second start has
  // to decide whether to keep it.
  server.stop();
  // A start on the same content keeps what the store holds, even a record changed by hand.
  server.sql(
      "UPDATE config_records SET record = '{\"node\":1}' WHERE kind = 'mapconfig' AND "
      "position = 0");
  ASSERT_TRUE(server.start());
  server.stop();
  // The fixture's own record for node 1 has many more fields, so this text matches only the row
  // changed by hand. A second import would bring the count to 0.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM config_records WHERE record = '{\"node\":1}'"), 1);
  // New content replaces the records that no editor changed.
  server.files().write("configs/mapconfig", "[]");
  ASSERT_TRUE(server.start());
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  for (const auto& m : client.login("device-seed2_Android", true)) {
    auto* ext = std::get_if<proto::ExtensionResponse>(&m);
    if (ext && ext->cmd == "GetConfigMap") {
      // The edit above went in by SQL and not through an editor, so it does not protect its
      // record: the empty file empties the whole list.
      EXPECT_EQ(ext->params.getObjectArray("lcm").size(), 0u);
    }
  }
}

TEST(StoreSeedTest, ANewerSchemaIsRefusedWithAClearError) {
  TestServer server;
  ASSERT_TRUE(server.start());
  server.stop();
  // user_version is the integer SQLite keeps in the database header for the application's use. 99
  // stands for a file written by a later server.
  server.sql("PRAGMA user_version = 99");
  ServerSettings settings;
  settings.port = 0;
  settings.httpPort = 0;
  settings.contentDir = server.files().content().string();
  settings.dbPath = server.files().db().string();
  ServerApp app(settings);
  std::string error = app.open();
  EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

TEST(PingSettingsTest, SlowAndSilentPings) {
  // The delay of 300 ms is well below the 3000 ms that request() waits by default, so the slow
  // server still answers in time.
  TestServer slow([](ServerSettings& s) { s.pingDelayMs = 300; });
  TestServer silent([](ServerSettings& s) { s.pingSilent = true; });
  ASSERT_TRUE(slow.start());
  ASSERT_TRUE(silent.start());
  Object ping;
  ping.putInt("indexPing", 4);

  TestClient a;
  ASSERT_TRUE(a.connect(slow.port()));
  ASSERT_TRUE(findLoginOk(a.login("device-slow_Android")));
  auto answer = a.request("PingServer", ping);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt("indexPing"), 4);

  TestClient b;
  ASSERT_TRUE(b.connect(silent.port()));
  ASSERT_TRUE(findLoginOk(b.login("device-silent_Android")));
  // The wait is cut to 500 ms because it has to run out in full for the test to pass.
  EXPECT_FALSE(b.request("PingServer", ping, nullptr, 500));
  // Silent for pings only: other commands are answered.
  EXPECT_TRUE(b.request("UpdatePowerByTimer", Object()));
}

}  // namespace
}  // namespace qv::server::test

namespace qv::server::test {
namespace {

TEST(StoreBusyTest, ALockedDatabaseGivesAnErrorAndNoAnswerThenRecovers) {
  TestServer server;
  ASSERT_TRUE(server.start());
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(findLoginOk(client.login("device-busy_Android")));
  // With 10 stored, moving 4 is affordable, so a refusal below can only come from the lock.
  server.sql("UPDATE users SET exp_storage = 10");

  // Another writer holds the database longer than the server waits for it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(server.files().db().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without any change made, so the later ROLLBACK
  // frees the database and alters nothing.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Object move;
  move.putInt("exp", 4).putInt("id", 2);
  std::string error;
  // The client waits up to 10 seconds, so that the server's own wait for the lock ends first and
  // its error arrives instead of a client timeout.
  EXPECT_FALSE(client.request("TransmissionExpToMonster", move, &error, 10000));
  EXPECT_NE(error.find("could not save"), std::string::npos) << error;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 10);

  // The same connection is used again: the failed save must not have ended the session. This time
  // 4 of the 10 are moved and 6 remain.
  auto answer = client.request("TransmissionExpToMonster", move);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt("stts"), 1);
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 6);
}

}  // namespace
}  // namespace qv::server::test
