// The game port under pressure: deadlines, caps per address and in all, new profiles per
// address, per-command limits, floods at any rate, and back-pressure towards the store. Small
// limits and deadlines come from the settings, so each case needs a second or two at most.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestClient.h"
#include "TestServer.h"

namespace qv::server::test {
namespace {

using proto::Object;
using Clock = std::chrono::steady_clock;

// Builds the parameters of a PingServer request; callers that ping repeatedly count the index up.
Object ping(int index) {
  Object p;
  p.putInt("indexPing", index);
  return p;
}

// The next server error within the time, or nothing.
std::optional<proto::ServerError> nextError(TestClient& client, int timeoutMs = 3000) {
  // The end is fixed once and the receives are short, so a stream of other messages cannot extend
  // the wait: the clock is checked again after each one. Messages of other kinds are consumed
  // here, so a test cannot read them afterwards.
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    auto m = client.receive(50);
    if (!m) continue;
    if (auto* e = std::get_if<proto::ServerError>(&*m)) return *e;
  }
  return std::nullopt;
}

// Reduces the messages of a login to one string: empty for success, otherwise the reason from the
// login result or from a server error. The first message of either kind decides, and with neither
// the result is "no answer", so comparing with "" also catches a login that got no reply.
std::string loginError(const std::vector<proto::Message>& messages) {
  for (const auto& m : messages) {
    if (auto* r = std::get_if<proto::LoginResult>(&m)) return r->ok ? "" : r->error;
    if (auto* e = std::get_if<proto::ServerError>(&m)) return e->reason;
  }
  return "no answer";
}

// The pinging client talks about every 150 ms against a deadline of 600 ms, and the loop runs for
// 1500 ms, so the silent client passes its deadline more than twice over while the other one stays
// well inside it.
TEST(GameDeadlinesTest, ASilentLoggedInConnectionIsClosedAndAPingingOneStays) {
  TestServer server([](ServerSettings& s) { s.gameIdleSeconds = 0.6; });
  ASSERT_TRUE(server.start());
  TestClient silent;
  TestClient pinging;
  ASSERT_TRUE(silent.connect(server.port()));
  ASSERT_TRUE(pinging.connect(server.port()));
  ASSERT_TRUE(findLoginOk(silent.login("device-silent_Android")));
  ASSERT_TRUE(findLoginOk(pinging.login("device-pinging_Android")));
  auto start = Clock::now();
  int index = 0;
  while (Clock::now() - start < std::chrono::milliseconds(1500)) {
    ASSERT_TRUE(pinging.request("PingServer", ping(++index))) << "ping " << index;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // The silent client has been quiet for at least 1.5 s here, so the error should already be
  // waiting and a short timeout is enough.
  auto error = nextError(silent, 100);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->closing);
  EXPECT_NE(error->reason.find("silent"), std::string::npos) << error->reason;
  EXPECT_TRUE(silent.closedByServer());
  EXPECT_FALSE(pinging.closedByServer(100));
  // Exactly one timeout: the silent connection is counted once and the pinging one not at all.
  EXPECT_EQ(server.counters().idleTimeouts, 1u);
}

// The three held connections never log in, so the cap has to count open connections and not
// logged-in players.
TEST(ConnectionCapsTest, OneAddressIsHeldToItsShare) {
  TestServer server([](ServerSettings& s) { s.maxConnectionsPerAddress = 3; });
  ASSERT_TRUE(server.start());
  TestClient held[3];
  for (TestClient& c : held)
    ASSERT_TRUE(c.connect(server.port(), "127.0.0.1"));
  TestClient fourth;
  // Connecting still succeeds over the cap. The refusal comes afterwards, as a closing server
  // error on the new connection.
  ASSERT_TRUE(fourth.connect(server.port(), "127.0.0.1"));
  auto error = nextError(fourth);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->closing);
  EXPECT_NE(error->reason.find("too many connections from your address"), std::string::npos)
      << error->reason;
  EXPECT_TRUE(fourth.closedByServer());

  // Another address is not affected, and a place that frees up is taken again.
  TestClient other;
  ASSERT_TRUE(other.connect(server.port(), "127.0.0.2"));
  EXPECT_TRUE(findLoginOk(other.login("device-other_Android")));
  held[0].close();
  // The server notices the close in its own time. Without this pause the next connect could arrive
  // while the old place still counts, and be refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TestClient again;
  ASSERT_TRUE(again.connect(server.port(), "127.0.0.1"));
  EXPECT_TRUE(findLoginOk(again.login("device-again_Android")));
  EXPECT_EQ(server.counters().refusedAddress, 1u);
}

// Three places are fought over in turn: connections that have not logged in give way first, then
// nobody does, then a player who fell silent. The pauses set the order in which connections count
// as old, so their lengths matter.
TEST(ConnectionCapsTest, AtTheLimitTheLongestWaitingMakeRoomAndLiveOnesAreKept) {
  TestServer server([](ServerSettings& s) {
    s.maxConnections = 3;
    s.gameIdleSeconds = 2;  // logged-in connections silent for 1 s may make room
  });
  ASSERT_TRUE(server.start());
  TestClient player;
  ASSERT_TRUE(player.connect(server.port()));
  ASSERT_TRUE(findLoginOk(player.login("device-player_Android")));
  TestClient waiting1;
  TestClient waiting2;
  ASSERT_TRUE(waiting1.connect(server.port()));
  // The gap makes waiting1 clearly older than waiting2, which decides who goes first below.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(waiting2.connect(server.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // Full: the connection that waited longest for its login goes first.
  TestClient newcomer;
  ASSERT_TRUE(newcomer.connect(server.port()));
  auto error = nextError(waiting1);
  ASSERT_TRUE(error);
  EXPECT_NE(error->reason.find("full"), std::string::npos) << error->reason;
  EXPECT_TRUE(waiting1.closedByServer());
  EXPECT_TRUE(findLoginOk(newcomer.login("device-newcomer_Android")));
  TestClient second;
  // The places are now held by player, waiting2 and newcomer. Only waiting2 has not logged in, so
  // it is the one that makes room.
  ASSERT_TRUE(second.connect(server.port()));
  EXPECT_TRUE(waiting2.closedByServer());
  EXPECT_TRUE(findLoginOk(second.login("device-second_Android")));

  // Three live players: a fourth is refused and nobody else is touched.
  TestClient refused;
  // The three place holders are logged in and have been silent for less than 1 s, so none of them
  // may be removed and the new connection is refused instead.
  ASSERT_TRUE(refused.connect(server.port()));
  error = nextError(refused);
  ASSERT_TRUE(error);
  EXPECT_NE(error->reason.find("full"), std::string::npos) << error->reason;
  EXPECT_TRUE(refused.closedByServer());
  for (TestClient* c : {&player, &newcomer, &second})
    EXPECT_TRUE(c->request("PingServer", ping(1)));

  // Players who stop pinging make room, the longest silent first.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // The player last spoke in the loop above. After 600 + 500 ms it has been silent for about 1.1
  // s, past the 1 s mark, while the two pinging here stand at about 0.5 s. It is still below the
  // idle deadline of 2 s, so its close counts as making room and not as a timeout.
  ASSERT_TRUE(newcomer.request("PingServer", ping(2)));
  ASSERT_TRUE(second.request("PingServer", ping(2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  TestClient late;
  ASSERT_TRUE(late.connect(server.port()));
  EXPECT_TRUE(findLoginOk(late.login("device-late_Android")));
  EXPECT_TRUE(player.closedByServer());
  EXPECT_FALSE(newcomer.closedByServer(100));
  auto counters = server.counters();
  // The three evicted are waiting1, waiting2 and player; the one refused is the connection that
  // met three live players.
  EXPECT_EQ(counters.evicted, 3u);
  EXPECT_EQ(counters.refusedFull, 1u);
}

// The allowance is two new profiles a minute for an address. What counts is the creation of a
// profile, not the login itself.
TEST(ConnectionCapsTest, NewProfilesPerAddressAreLimitedAndKnownDevicesAreNot) {
  TestServer server([](ServerSettings& s) { s.newProfilesPerMinute = 2; });
  ASSERT_TRUE(server.start());
  // Each call logs in over a fresh connection, so a limit that shows up across calls belongs to
  // the address and not to one connection.
  auto loginFrom = [&](const char* address, const std::string& name) {
    TestClient c;
    EXPECT_TRUE(c.connect(server.port(), address));
    return loginError(c.login(name));
  };
  EXPECT_EQ(loginFrom("127.0.0.1", "device-p1_Android"), "");
  EXPECT_EQ(loginFrom("127.0.0.1", "device-p2_Android"), "");
  std::string refused = loginFrom("127.0.0.1", "device-p3_Android");
  EXPECT_NE(refused.find("too many new profiles"), std::string::npos) << refused;
  // Still two rows: the refused login left no profile behind.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 2);
  // Known devices log in as often as they like; another address has its own allowance.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(loginFrom("127.0.0.1", "device-p1_Android"), "");
  // The name refused from the first address is accepted from the second, so the refusal depended
  // on the address and not on the device.
  EXPECT_EQ(loginFrom("127.0.0.2", "device-p3_Android"), "");
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 3);
}

// Starts a server with the default test settings and one logged-in client for each test. The
// client is declared after the server and is therefore destroyed first, while the server still
// exists.
class RequestLimitsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so the tests can rely on a
  // logged-in client.
  void SetUp() override {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.connect(server.port()));
    ASSERT_TRUE(findLoginOk(client.login("device-limits_Android")));
  }
  TestServer server;
  TestClient client;
};

// Sends four requests that must be refused before they touch stored data, then one at the
// permitted size that must get through. The database and the counter of oversized requests tell
// the two paths apart.
TEST_F(RequestLimitsTest, OversizedRequestsAreRefusedBeforeTheStore) {
  Object open;
  open.putInt("node", 1);
  // Opens a battle on node 1, so the win reports below refer to a battle that is really open. A
  // report that slipped through could otherwise be refused for want of one and hide the missing
  // limit.
  ASSERT_TRUE(client.request("CallUpdatePower", open));
  const std::int64_t expBefore = server.sqlInt("SELECT SUM(exp) FROM monsters");

  struct Case {
    const char* what;
    std::string cmd;
    Object params;
    const char* reason;
  };
  Object sixMonsters;
  sixMonsters.putInt("node", 1)
      .putBool("is_win", true)
      .putIntArray("listMonsters", {1, 2, 3, 4, 5, 6});
  Object manyMonsters;
  // 262100 four-byte ids are 1,048,400 bytes of data, just under 1 MiB (1,048,576).
  manyMonsters.putInt("node", 1)
      .putBool("is_win", true)
      .putIntArray("listMonsters", std::vector<std::int32_t>(262100, 1));
  Object hugeConfig;
  hugeConfig.putInt("mute", 0).putString("note", std::string(20000, 'x'));
  Object bigPower;
  // Limits differ by command: 5000 characters of padding are too large here, while a user
  // configuration with a note of the same length reaches its rule in a test further down.
  bigPower.putInt("node", 1).putString("padding", std::string(5000, 'x'));
  const Case cases[] = {
      {"a team of six", "UpdateAfterWinBoss", sixMonsters, "a team has at most 5"},
      {"a quarter of a million ids", "UpdateAfterWinBoss", manyMonsters, "too large"},
      {"a user configuration far above its limit", "UpdateUserConfig", hugeConfig, "too large"},
      {"a padded power request", "CallUpdatePower", bigPower, "too large"},
  };
  // The same client sends the four cases one after another, so a refusal must also leave the
  // connection usable.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(client.request(c.cmd, c.params, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  EXPECT_EQ(server.sqlInt("SELECT SUM(exp) FROM monsters"), expBefore);
  EXPECT_EQ(server.sqlInt("SELECT battle_state FROM users"), 1);  // still open
  // The team of six counts as oversized too, although it is refused for its number of ids and not
  // for its bytes.
  EXPECT_EQ(server.counters().oversized, 4u);

  // A report of the whole team passes the limits and reaches the store's rules, which answer it
  // (here with a refusal: it carries no journal to replay).
  Object report;
  report.putInt("node", 1).putBool("is_win", true).putIntArray("listMonsters", {1, 2, 3, 4, 5});
  auto answer = client.request("UpdateAfterWinBoss", report);
  ASSERT_TRUE(answer);
  // The default of -1 keeps a missing key from passing as the refusal value 0. This refusal comes
  // as an ordinary answer with stts 0, unlike the ones above, where the request itself fails.
  EXPECT_EQ(answer->getInt("stts", -1), 0);
  EXPECT_NE(answer->getString("error").find("journal"), std::string::npos);
  EXPECT_EQ(server.counters().oversized, 4u);
}

// The login is built by hand so that one parameter can be 300 characters long. The refusal must
// arrive as a login result that names the field.
TEST_F(RequestLimitsTest, LoginFieldsAreBounded) {
  TestClient other;
  ASSERT_TRUE(other.connect(server.port()));
  proto::LoginRequest login;
  login.userName = "device-long_Android";
  login.zone = "Quorvent";
  login.params.putString("divice_name", std::string(300, 'n'));
  ASSERT_TRUE(other.send(login));
  auto m = other.receive();
  ASSERT_TRUE(m);
  auto* result = std::get_if<proto::LoginResult>(&*m);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_NE(result->error.find("divice_name"), std::string::npos) << result->error;
}

TEST_F(RequestLimitsTest, BeforeTheLoginFramesAreHeldToALoginsSize) {
  // A frame of 100 KiB announced before any login: refused on its header, nothing buffered.
  TestClient early;
  ASSERT_TRUE(early.connect(server.port()));
  // The first four bytes are the length, highest byte first: 0x00019000 is 102400, or 100 times
  // 1024. Three bytes of body follow, so the server cannot be waiting for the whole frame before
  // it refuses.
  ASSERT_TRUE(early.sendRaw({0, 1, 0x90, 0, 1, 2, 3}));
  auto error = nextError(early);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->closing);
  EXPECT_NE(error->reason.find("frame refused"), std::string::npos) << error->reason;
  EXPECT_TRUE(early.closedByServer());

  // Logged in, the same connection takes frames up to the frame limit: an 8 KiB configuration
  // reaches the rule, which refuses it by its own limit.
  Object config;
  config.putInt("mute", 1).putString("note", std::string(5000, 'x'));
  auto answer = client.request("UpdateUserConfig", config);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt("stts", -1), 0);
  EXPECT_NE(answer->getString("error").find("larger than"), std::string::npos);
}

// Requests sent at a steady rate, one every `gapMs`, until the server closes or `forMs` passed.
// Returns whether the server closed the connection.
bool sendAtRate(TestClient& client, int gapMs, int forMs) {
  auto start = Clock::now();
  int index = 0;
  while (Clock::now() - start < std::chrono::milliseconds(forMs)) {
    // A failed send means the connection is already gone, which counts as closed by the server.
    if (!client.sendCommand("PingServer", ping(++index))) return true;
    // The gap is spent reading, so that a close is noticed within it and unread answers do not
    // pile up. It is measured from after the send, so the real rate lies slightly below 1000 /
    // gapMs.
    auto until = Clock::now() + std::chrono::milliseconds(gapMs);
    while (Clock::now() < until) {
      client.receive(1);  // answers and errors are read and dropped
      if (client.closedByServer(0)) return true;
    }
  }
  // The close may still be on its way when the time is up, so it gets a last 200 ms.
  return client.closedByServer(200);
}

TEST(FloodTest, AFloodAtTwiceTheRateEndsInACloseAndOneBelowTheRateDoesNot) {
  TestServer server([](ServerSettings& s) {
    s.requestsPerSecond = 100;
    s.requestBurst = 10;  // closed after 40 drops without a quiet spell
  });
  ASSERT_TRUE(server.start());
  TestClient steady;
  ASSERT_TRUE(steady.connect(server.port()));
  ASSERT_TRUE(findLoginOk(steady.login("device-steady_Android")));
  // 1200 / 14 gives about 86 pings in 1.2 s, below the 100 a second that are allowed, so the
  // allowance should not run out.
  EXPECT_FALSE(sendAtRate(steady, 14, 1200));  // about 70 a second

  TestClient flood;
  ASSERT_TRUE(flood.connect(server.port()));
  ASSERT_TRUE(findLoginOk(flood.login("device-flood2_Android")));
  // About 200 a second: half are served, so the drops never run in one long streak.
  auto start = Clock::now();
  // With about 100 drops a second, the burst of 10 is gone after roughly 0.1 s and the 40 drops
  // are reached about 0.4 s later. The run of 5 s is longer than the 4 s bound below, so a late
  // close fails that check instead of going unnoticed.
  EXPECT_TRUE(sendAtRate(flood, 5, 5000));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(server.counters().floodKicks, 1u);
}

// The allowance of 0.05 ms of store time refills at 2 ms a second, which takes 25 ms from empty.
// Eight commands sent at once are therefore expected to overrun it, and they must be delayed
// without being dropped or reordered.
TEST(BackPressureTest, AnAccountPastItsStoreTimeWaitsAndIsStillAnsweredInOrder) {
  TestServer server([](ServerSettings& s) {
    s.storeMsBurst = 0.05;
    s.storeMsPerSecond = 2;
  });
  ASSERT_TRUE(server.start());
  TestClient busy;
  ASSERT_TRUE(busy.connect(server.port()));
  ASSERT_TRUE(findLoginOk(busy.login("device-busy_Android")));
  // The starting amount makes the answers countable: each command moves 1, so the eight answers
  // must read 99, 98 and so on down to 92.
  server.sql("UPDATE users SET exp_storage = 100");
  const int kCommands = 8;
  for (int i = 0; i < kCommands; ++i) {
    Object move;
    move.putInt("exp", 1).putInt("id", 1);
    ASSERT_TRUE(busy.sendCommand("TransmissionExpToMonster", move));
  }
  std::vector<std::int64_t> storage;
  while (storage.size() < kCommands) {
    auto m = busy.receive(5000);
    ASSERT_TRUE(m) << storage.size() << " answers";
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) {
      // Other kinds of message are passed over, so a command answered with an error leaves the
      // list short and the next receive fails the test.
      storage.push_back(ext->params.getLong("exp_storage"));
    }
  }
  for (int i = 0; i < kCommands; ++i)
    EXPECT_EQ(storage[static_cast<std::size_t>(i)], 99 - i);
  // Shows that the limit really took hold; the order check alone would also pass if nothing had
  // ever been held back.
  EXPECT_GT(server.counters().pauses, 0u);
}

// Four clients send 20 commands each, 80 in all, towards a queue of two. No answer is read until
// everything has been sent, so the backlog has to be held back rather than refused.
TEST(BackPressureTest, AFullStoreQueueStopsReadingAndEveryRequestIsAnswered) {
  TestServer server([](ServerSettings& s) {
    s.storeQueueMax = 2;
    s.connectionPendingMax = 1;
  });
  ASSERT_TRUE(server.start());
  constexpr int kClients = 4;
  constexpr int kCommands = 20;
  TestClient clients[kClients];
  for (int i = 0; i < kClients; ++i) {
    ASSERT_TRUE(clients[i].connect(server.port()));
    ASSERT_TRUE(findLoginOk(clients[i].login("device-queue" + std::to_string(i) + "_Android")));
  }
  // The clients take turns within each round, so their requests compete for the queue instead of
  // arriving one client after another.
  for (int k = 0; k < kCommands; ++k) {
    for (TestClient& c : clients) {
      Object config;
      config.putInt("mute", 0).putInt("seq", k);
      ASSERT_TRUE(c.sendCommand("UpdateUserConfig", config));
    }
  }
  for (TestClient& c : clients) {
    int answers = 0;
    while (answers < kCommands) {
      auto m = c.receive(5000);
      ASSERT_TRUE(m) << answers << " answers";
      if (std::holds_alternative<proto::ExtensionResponse>(*m)) ++answers;
    }
  }
  auto counters = server.counters();
  EXPECT_GT(counters.pauses, 0u);
  // With each request answered, nothing may be left counted as queued.
  EXPECT_EQ(counters.storeQueued, 0u);
  // The sequence runs from 0 to 19, so finding 19 in each account shows that its last
  // configuration was also the last one written.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users WHERE user_config LIKE '%\"seq\":19%'"),
            kClients);
}

}  // namespace
}  // namespace qv::server::test
