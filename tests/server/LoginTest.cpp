/*
 * Starts a server, drives it with clients and checks how it answers logins: the starting profile,
 * the order of the answers, the refusals and what ends up in the users table. The fixture brings
 * the server up, and a test then connects one or more clients, logs in and looks for LoginOk among
 * the returned messages. Results are judged from two sides, by what a client receives and by SQL
 * against the server's database. The tests log in before sending game commands, because those act
 * on the profile the login finds or creates.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestClient.h"
#include "TestServer.h"

namespace qv::server::test {
namespace {

using proto::ExtensionResponse;
using proto::Object;

// Reduces a message to one comparable name: an extension answer gives its command, such as
// LoginOk, and other messages give their type name, such as login_result.
std::string cmdOf(const proto::Message& m) {
  if (auto* ext = std::get_if<ExtensionResponse>(&m)) return ext->cmd;
  return std::string(proto::messageTypeName(m));
}

class LoginTest : public ::testing::Test {
 protected:
  // A fatal assertion here makes gtest skip the test body, so no test runs against a server that
  // failed to start.
  void SetUp() override { ASSERT_TRUE(server.start()); }
  TestServer server;
};

TEST_F(LoginTest, NewUserGetsStartingProfileAndSecondLoginFindsIt) {
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  auto profile = findLoginOk(client.login("device-a_Android"));
  ASSERT_TRUE(profile);
  // The fallback -1 differs from the values expected here, so a missing field fails the check,
  // even one expected to be 0.
  EXPECT_EQ(profile->tryGetInt("node").valueOr(-1), 1);
  EXPECT_EQ(profile->tryGetInt("elo").valueOr(-1), 1000);
  EXPECT_EQ(profile->tryGetInt("gold").valueOr(-1), 1000);
  EXPECT_EQ(profile->tryGetInt("gem").valueOr(-1), 0);
  EXPECT_EQ(profile->tryGetInt("power").valueOr(-1), 100);
  EXPECT_EQ(profile->tryGetInt("timer_power").valueOr(-1), 0);
  EXPECT_EQ(profile->tryGetInt("level").valueOr(-1), 1);
  EXPECT_EQ(profile->tryGetInt("sfs_id").valueOr(-1), client.userId());
  EXPECT_EQ(profile->tryGetLong("exp_storage").valueOr(-1), 0);
  auto config = Object::fromJson(profile->tryGetString("user_config").valueOr(""));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->tryGetInt("mute").valueOr(-1), 0);
  auto monsters = profile->tryGetObjectArray("listMonsters");
  ASSERT_TRUE(monsters);
  ASSERT_EQ(monsters->size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const Object& m = (*monsters)[i];
    EXPECT_EQ(m.tryGetInt("id").valueOr(-1), i + 1);
    EXPECT_EQ(m.tryGetInt("level").valueOr(-1), 1);
    EXPECT_EQ(m.tryGetLong("exp").valueOr(-1), 0);
  }

  // Change the profile, then log in again on a new connection: the change is found.
  Object mute;
  mute.putInt("mute", 1);
  ASSERT_TRUE(client.request("UpdateUserConfig", mute));
  // Closing first makes the next login an ordinary return of the user; with this connection still
  // open the server would replace it, as the last test shows.
  client.close();
  TestClient again;
  ASSERT_TRUE(again.connect(server.port()));
  auto second = findLoginOk(again.login("device-a_Android"));
  ASSERT_TRUE(second);
  auto config2 = Object::fromJson(second->getString("user_config"));
  ASSERT_TRUE(config2);
  EXPECT_EQ(config2->getInt("mute", -1), 1);
  // sfs_id belongs to the connection and not to the stored profile, so it changes while the row
  // count stays at 1.
  EXPECT_NE(second->getInt("sfs_id"), profile->getInt("sfs_id"));
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 1);

  // Another device is another profile.
  TestClient other;
  ASSERT_TRUE(other.connect(server.port()));
  auto third = findLoginOk(other.login("device-b_Android"));
  ASSERT_TRUE(third);
  EXPECT_EQ(Object::fromJson(third->getString("user_config"))->getInt("mute", -1), 0);
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 2);
}

TEST_F(LoginTest, ConfigurationAnswersComeBeforeLoginOkOnlyWhenAsked) {
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  auto messages = client.login("device-config_Android", true);
  std::vector<std::string> order;
  for (const auto& m : messages)
    order.push_back(cmdOf(m));
  // login_result, four configuration answers and LoginOk make six.
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order.front(), "login_result");
  EXPECT_EQ(order.back(), "LoginOk");
  // Only the first and last places are fixed; sorting the four in between leaves their order among
  // themselves open.
  std::vector<std::string> middle(order.begin() + 1, order.end() - 1);
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (std::vector<std::string>{"GetConfigBoss", "GetConfigMap", "GetConfigMonster",
                                              "GetConfigSkill"}));

  // The records come from the store seeded with the data files, one object per record.
  for (const auto& m : messages) {
    auto* ext = std::get_if<ExtensionResponse>(&m);
    if (!ext || ext->cmd != "GetConfigMap") continue;
    auto nodes = ext->params.tryGetObjectArray("lcm");
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 3u);
    EXPECT_EQ((*nodes)[0].getInt("node"), 1);
    EXPECT_EQ((*nodes)[1].getString("node"), "2");  // kept as the file wrote it
    EXPECT_EQ((*nodes)[0].getString("list_boss_id"), "1,2");
    EXPECT_TRUE((*nodes)[0].tryGetString("gift"));
  }

  TestClient plain;
  ASSERT_TRUE(plain.connect(server.port()));
  auto without = plain.login("device-plain_Android", false);
  ASSERT_EQ(without.size(), 2u);
  EXPECT_EQ(cmdOf(without[1]), "LoginOk");
}

TEST_F(LoginTest, StoreKeepsOnlyAHashOfTheUserName) {
  // The search below uses just the first 16 characters, so even half of the long hex part left in
  // a file would be found.
  const std::string name = "5f3c2a9e8d7b6c5a4f3e2d1c0b9a8f7e_Android";
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(findLoginOk(client.login(name)));
  server.stop();  // checkpoint: everything is in the main file
  // Data not yet moved to the main file would sit in the write-ahead log, so both are searched. If
  // there is no log file, the stream yields no bytes and the search finds nothing.
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(server.files().db().string() + suffix, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("5f3c2a9e8d7b6c5a"), std::string::npos) << suffix;
  }
  // A 32-byte digest written as hex has 64 characters.
  EXPECT_EQ(server.sqlInt("SELECT length(name_hash) FROM users"), 64);
}

// With 10 stored, the first command moves 3 and leaves 7, the second moves 4 and leaves 3, so the
// monster ends with 7. Handled in the other order, the first answer would show 4 and 6.
TEST_F(LoginTest, SameCommandTwiceBeforeTheFirstAnswerGetsTwoAnswersInOrder) {
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(findLoginOk(client.login("device-twice_Android")));
  server.sql("UPDATE users SET exp_storage = 10");
  Object first;
  first.putInt("exp", 3).putInt("id", 1);
  Object second;
  second.putInt("exp", 4).putInt("id", 1);
  // sendCommand does not hand back an answer as request does, so the second command goes out
  // before the first answer has been read.
  ASSERT_TRUE(client.sendCommand("TransmissionExpToMonster", first));
  ASSERT_TRUE(client.sendCommand("TransmissionExpToMonster", second));
  std::vector<Object> answers;
  // Messages that are not extension answers are skipped; a failed receive ends the test instead of
  // looping on.
  while (answers.size() < 2) {
    auto m = client.receive();
    ASSERT_TRUE(m);
    if (auto* ext = std::get_if<ExtensionResponse>(&*m)) answers.push_back(ext->params);
  }
  EXPECT_EQ(answers[0].getLong("exp"), 3);
  EXPECT_EQ(answers[0].getLong("exp_storage"), 7);
  EXPECT_EQ(answers[1].getLong("exp"), 7);
  EXPECT_EQ(answers[1].getLong("exp_storage"), 3);
}

TEST_F(LoginTest, LoginRefusals) {
  struct Case {
    const char* what;
    std::string user;
    std::string zone;
  };
  const Case cases[] = {
      {"unknown zone", "device-z_Android", "Elsewhere"},
      {"empty user name", "", "Quorvent"},
      {"oversized user name", std::string(300, 'x'), "Quorvent"},
  };
  for (const Case& c : cases) {
    TestClient client;
    ASSERT_TRUE(client.connect(server.port()));
    auto messages = client.login(c.user, false, c.zone);
    // Has to hold before messages[0] is read: a refused login still gets an answer.
    ASSERT_FALSE(messages.empty()) << c.what;
    auto* result = std::get_if<proto::LoginResult>(&messages[0]);
    ASSERT_TRUE(result) << c.what;
    EXPECT_FALSE(result->ok) << c.what;
    EXPECT_FALSE(result->error.empty()) << c.what;
    EXPECT_FALSE(findLoginOk(messages)) << c.what;
  }
  // A refused login must not create a profile, so the table is still empty after three of them.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 0);
}

TEST_F(LoginTest, SecondConnectionOfOneUserReplacesTheFirst) {
  TestClient first;
  ASSERT_TRUE(first.connect(server.port()));
  ASSERT_TRUE(findLoginOk(first.login("device-dup_Android")));
  TestClient second;
  ASSERT_TRUE(second.connect(server.port()));
  ASSERT_TRUE(findLoginOk(second.login("device-dup_Android")));
  // The first client has already read its own login answers, so the next message it gets is the
  // notice caused by the second login. The notice comes before the close and is read first.
  auto kick = first.receive();
  ASSERT_TRUE(kick);
  auto* error = std::get_if<proto::ServerError>(&*kick);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->closing);
  EXPECT_TRUE(first.closedByServer());
  Object ping;
  ping.putInt("indexPing", 1);
  // Replacing the old connection must leave the newer one working.
  EXPECT_TRUE(second.request("PingServer", ping));
}

}  // namespace
}  // namespace qv::server::test
