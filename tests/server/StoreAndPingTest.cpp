#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <mutex>

#include "TestClient.h"
#include "TestServer.h"
#include "server/ServerLog.h"

namespace qv::server::test {
namespace {

using proto::Object;

TEST(StoreSeedTest, MissingDataFilesGiveEmptyRecordsAndAWarning) {
  std::mutex mutex;
  std::vector<std::string> warnings;
  auto previous = ServerLog::setSink([&](ServerLog::Level level, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    if (level == ServerLog::Level::Warning) warnings.emplace_back(text);
  });
  TestServer server;
  std::filesystem::remove(server.files().content() / "configs" / "bossconfig");
  server.files().write("configs/skillconfig", "{\"not\":\"a list\"}");
  ASSERT_TRUE(server.start());
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  auto messages = client.login("device-seed_Android", true);
  ServerLog::setSink(previous);
  std::size_t bosses = 99, skills = 99, nodes = 0;
  for (const auto& m : messages) {
    auto* ext = std::get_if<proto::ExtensionResponse>(&m);
    if (!ext) continue;
    if (ext->cmd == "GetConfigBoss") bosses = ext->params.getObjectArray("lcb").size();
    if (ext->cmd == "GetConfigSkill") skills = ext->params.getObjectArray("lcs").size();
    if (ext->cmd == "GetConfigMap") nodes = ext->params.getObjectArray("lcm").size();
  }
  EXPECT_EQ(bosses, 0u);
  EXPECT_EQ(skills, 0u);
  EXPECT_EQ(nodes, 3u);
  EXPECT_TRUE(findLoginOk(messages));
  std::lock_guard<std::mutex> lock(mutex);
  auto mentions = [&](const char* word) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(word) != std::string::npos; });
  };
  EXPECT_TRUE(mentions("bossconfig"));
  EXPECT_TRUE(mentions("skillconfig"));
}

TEST(StoreSeedTest, RecordsAreSeededOnceAndServedFromTheStore) {
  TestServer server;
  ASSERT_TRUE(server.start());
  server.stop();
  // Later changes to the files do not replace what the store holds.
  server.files().write("configs/mapconfig", "[]");
  ASSERT_TRUE(server.start());
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  for (const auto& m : client.login("device-seed2_Android", true)) {
    auto* ext = std::get_if<proto::ExtensionResponse>(&m);
    if (ext && ext->cmd == "GetConfigMap") {
      EXPECT_EQ(ext->params.getObjectArray("lcm").size(), 3u);
    }
  }
}

TEST(StoreSeedTest, ANewerSchemaIsRefusedWithAClearError) {
  TestServer server;
  ASSERT_TRUE(server.start());
  server.stop();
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
  server.sql("UPDATE users SET exp_storage = 10");

  // Another writer holds the database longer than the server waits for it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(server.files().db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Object move;
  move.putInt("exp", 4).putInt("id", 2);
  std::string error;
  EXPECT_FALSE(client.request("TransmissionExpToMonster", move, &error, 10000));
  EXPECT_NE(error.find("could not save"), std::string::npos) << error;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 10);

  auto answer = client.request("TransmissionExpToMonster", move);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt("stts"), 1);
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 6);
}

}  // namespace
}  // namespace qv::server::test
