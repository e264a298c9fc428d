// The client library against the real game server on loopback (started in this process on free
// ports with a temporary database).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/NetClient.h"
#include "server/TestServer.h"

namespace qv::net {
namespace {

using server::test::TestServer;

// A NetClient with the owner's per-frame loop: events are collected on this thread.
class Player {
 public:
  // Drains before testing the condition, so even a condition that is always true collects whatever
  // is waiting. The condition is also tested before the clock, so events from the last drain still
  // count.
  template <typename Pred>
  bool pumpUntil(Pred pred) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      for (NetEvent& e : client.takeEvents())
        events.push_back(std::move(e));
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  template <typename T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const NetEvent& e : events) {
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }

  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const auto& e : all<ExtensionResponseEvent>())
      out.push_back(e.cmd);
    return out;
  }

  // Searches everything collected so far, so an answer from an earlier login or request also
  // counts until events is cleared.
  bool hasCommand(const std::string& cmd) const {
    for (const auto& c : commands()) {
      if (c == cmd) return true;
    }
    return false;
  }

  // The wait accepts a ConnectionEvent that is already collected, so clear events before
  // connecting the same player again; otherwise the old result is returned at once.
  bool connect(std::uint16_t port) {
    client.connect("127.0.0.1", port);
    return pumpUntil([this] { return !all<ConnectionEvent>().empty(); }) &&
           all<ConnectionEvent>().back().success;
  }

  // Logs in and waits for the profile.
  const proto::Object* login(const std::string& userName, bool withConfig) {
    proto::Object params;
    params.putString("fid", "")
        .putString("gid", "")
        .putString("aip", "")
        .putString("divice_model", "test")
        .putString("divice_name", "loopback")
        .putBool("is_get_data_config", withConfig);
    if (!client.login(userName, "", "Quorvent", params)) return nullptr;
    if (!pumpUntil([this] { return hasCommand("LoginOk"); })) return nullptr;
    // Walks events directly because all() returns copies, and a pointer into a copy would dangle.
    // The returned pointer is valid only until events is cleared or grows, so read the profile
    // before pumping again.
    for (const NetEvent& e : events) {
      if (const auto* r = std::get_if<ExtensionResponseEvent>(&e); r && r->cmd == "LoginOk")
        return &r->params;
    }
    return nullptr;
  }

  NetClient client;
  std::vector<NetEvent> events;
};

class NetClientServerTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(server.start()); }
  TestServer server;
};

TEST_F(NetClientServerTest, LoginGivesUserIdConfigurationThenProfile) {
  Player p;
  ASSERT_TRUE(p.connect(server.port()));
  EXPECT_TRUE(p.client.isConnected());
  const proto::Object* profile = p.login("0123456789abcdef_Linux", true);
  ASSERT_NE(profile, nullptr);

  const auto logins = p.all<LoginEvent>();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0].success);
  EXPECT_EQ(p.client.myUserId(), logins[0].userId);
  // The -1 fallback turns a missing field into a mismatch, since a logged-in client has a
  // different id.
  EXPECT_EQ(profile->tryGetInt("sfs_id").valueOr(-1), p.client.myUserId());
  EXPECT_EQ(profile->tryGetInt("gold").valueOr(-1), 1000);
  EXPECT_EQ(profile->getObjectArray("listMonsters").size(), 6u);

  // The four configuration answers come before "LoginOk", each with its record list.
  const auto cmds = p.commands();
  // Four configuration answers and LoginOk make five. With LoginOk checked as the last, the
  // configurations must precede it; their order among themselves is left open.
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds.back(), "LoginOk");
  const std::vector<std::pair<std::string, std::string>> configs = {{"GetConfigMap", "lcm"},
                                                                    {"GetConfigBoss", "lcb"},
                                                                    {"GetConfigSkill", "lcs"},
                                                                    {"GetConfigMonster", "lcmt"}};
  for (const auto& [cmd, key] : configs) {
    bool found = false;
    for (const auto& e : p.all<ExtensionResponseEvent>()) {
      if (e.cmd != cmd) continue;
      found = true;
      // If the key is missing, the fallback type is Int, which differs from ObjectArray, so
      // absence fails just like a wrong type.
      EXPECT_EQ(e.params.typeOf(key).valueOr(proto::ValueType::Int), proto::ValueType::ObjectArray)
          << cmd;
    }
    EXPECT_TRUE(found) << cmd;
  }
}

TEST_F(NetClientServerTest, ExtensionRequestIsAnsweredUnderItsName) {
  Player p;
  ASSERT_TRUE(p.connect(server.port()));
  ASSERT_NE(p.login("ping-device_Linux", false), nullptr);
  EXPECT_EQ(p.commands(), std::vector<std::string>{"LoginOk"});  // no configuration asked for
  // Drops LoginOk, so the count of 3 below covers only the ping answers.
  p.events.clear();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(p.client.extensionRequest("PingServer", proto::Object{}.putInt("indexPing", i)));
  }
  ASSERT_TRUE(p.pumpUntil([&] { return p.commands().size() == 3; }));
  EXPECT_EQ(p.commands(), (std::vector<std::string>(3, "PingServer")));

  // A request the server cannot serve is refused without losing the connection.
  ASSERT_TRUE(p.client.extensionRequest("NoSuchCommand", {}));
  ASSERT_TRUE(p.pumpUntil([&] { return !p.all<ServerErrorEvent>().empty(); }));
  EXPECT_TRUE(p.client.isConnected());
}

TEST_F(NetClientServerTest, ServerGoingAwayIsOneLossThenReloginFindsTheProfile) {
  Player p;
  ASSERT_TRUE(p.connect(server.port()));
  ASSERT_NE(p.login("restart-device_Linux", false), nullptr);
  ASSERT_TRUE(p.client.extensionRequest("UpdateUserConfig", proto::Object{}.putInt("mute", 1)));
  // The ping is sent after the update on the same connection, and its answer is the signal that
  // the update has been handled. Stopping the server without this wait could lose the change and
  // make the last check fail at random.
  ASSERT_TRUE(p.client.extensionRequest("PingServer", proto::Object{}.putInt("indexPing", 1)));
  ASSERT_TRUE(p.pumpUntil([&] { return p.hasCommand("PingServer"); }));  // the change is in

  server.stop();
  ASSERT_TRUE(p.pumpUntil([&] { return !p.all<ConnectionLostEvent>().empty(); }));
  EXPECT_FALSE(p.client.isConnected());
  EXPECT_FALSE(p.client.extensionRequest("PingServer", {}));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The condition is true at once, but pumpUntil drains first, so a second loss that arrived
  // during the pause would be counted.
  p.pumpUntil([] { return true; });
  EXPECT_EQ(p.all<ConnectionLostEvent>().size(), 1u);

  // Server back (same database, new port): the same client connects again and logs in.
  ASSERT_TRUE(server.start());
  // Needed before reconnecting: the old ConnectionEvent and LoginOk would satisfy the waits in
  // connect() and login(), and the stale profile would be returned.
  p.events.clear();
  ASSERT_TRUE(p.connect(server.port()));
  const proto::Object* profile = p.login("restart-device_Linux", false);
  ASSERT_NE(profile, nullptr);
  // The configuration is stored in the profile as JSON text, so it is parsed before the value is
  // read. The stored 1 cannot be confused with the -1 default for a missing key.
  auto config = proto::Object::fromJson(profile->getString("user_config"));
  ASSERT_TRUE(config) << profile->getString("user_config");
  EXPECT_EQ(config->getInt("mute", -1), 1);
}

TEST_F(NetClientServerTest, PrivateMessageWithoutAMatchIsRefused) {
  Player p;
  ASSERT_TRUE(p.connect(server.port()));
  ASSERT_NE(p.login("lonely-device_Linux", false), nullptr);
  // The call returns true because the message was accepted for sending; the refusal comes from the
  // server later, as a ServerErrorEvent.
  ASSERT_TRUE(p.client.privateMessage(12345, "SendArenaDataStart", {}));
  ASSERT_TRUE(p.pumpUntil([&] { return !p.all<ServerErrorEvent>().empty(); }));
  EXPECT_TRUE(p.all<PrivateMessageEvent>().empty());
  EXPECT_TRUE(p.client.isConnected());
}

TEST_F(NetClientServerTest, ClientDisconnectIsSeenByTheServer) {
  Player a;
  ASSERT_TRUE(a.connect(server.port()));
  ASSERT_NE(a.login("twice-device_Linux", false), nullptr);
  a.client.disconnect();
  // The local disconnect is reported through the same loss event as a server closing, and only the
  // reason text tells them apart.
  ASSERT_TRUE(a.pumpUntil([&] { return !a.all<ConnectionLostEvent>().empty(); }));
  EXPECT_EQ(a.all<ConnectionLostEvent>()[0].reason, "disconnect");
  // Logging in again from a new connection works and gets a fresh user id.
  Player b;
  ASSERT_TRUE(b.connect(server.port()));
  ASSERT_NE(b.login("twice-device_Linux", false), nullptr);
  // Both players log in under the same user name, so this shows that the user id belongs to the
  // login and not to the name.
  EXPECT_NE(b.client.myUserId(), a.client.myUserId());
}

}  // namespace
}  // namespace qv::net
