/*
 * Sends a real server malformed, oversized, premature and excessive input over loopback and checks
 * that each gets a telling error while the player's data stays as it was. The table-driven test
 * builds raw bytes per case, reads until the server reports an error, then compares a database
 * snapshot with the one taken before. The other tests cover recovery after flooding, a second
 * client beside a stalled one, and peers that fall silent on the game and content ports.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestClient.h"
#include "TestServer.h"
#include "protocol/Codec.h"

namespace qv::server::test {
namespace {

using proto::Bytes;
using proto::Object;

Bytes frameOf(const proto::Message& m) {
  return proto::encodeMessage(m).value();
}

Bytes command(const std::string& cmd, Object params) {
  return frameOf(proto::ExtensionRequest{cmd, std::move(params)});
}

// The frames are joined into one buffer so that a single send delivers them back to back, faster
// than the request rate allows.
Bytes pings(int count) {
  Bytes out;
  for (int i = 1; i <= count; ++i) {
    Object p;
    p.putInt("indexPing", i);
    Bytes one = command("PingServer", p);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

// The bytes come from a function, so each input is built only when its case runs. The closes flag
// is checked twice: against the flag in the error and against what the connection then does.
struct Case {
  const char* what;
  bool loggedIn;
  std::function<Bytes()> bytes;
  const char* reason;  // part of the error text
  bool closes;
};

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }

  // Everything a player owns, in one text, to see that nothing changed.
  std::string snapshot() {
    // The queries name no user, so they describe one player only while a single account exists.
    // The test keeps to this by using one device name for every login.
    std::string out;
    for (const char* col :
         {"node", "gold", "power", "exp_storage", "battle_state", "length(user_config)"}) {
      out += std::to_string(server.sqlInt(std::string("SELECT ") + col + " FROM users")) + ",";
    }
    // Exp and level are folded into one number: exp 5 at level 2 counts as 502, so a gain in
    // either shows.
    out += std::to_string(server.sqlInt("SELECT SUM(exp * 100 + level) FROM monsters"));
    return out;
  }

  // The limits are low so that small inputs exceed them: 30 pings overrun a burst of 10, and a
  // frame may hold at most 65536 bytes.
  TestServer server{[](ServerSettings& s) {
    s.requestsPerSecond = 20;
    s.requestBurst = 10;
    s.maxFrameBytes = 64 * 1024;
  }};
};

TEST_F(BadInputTest, EachBadInputGetsAClearErrorAndChangesNothing) {
  // A frame starts with a four-byte length, high byte first. The undecodable one announces 5 bytes
  // and carries 5, so only its content is wrong; the oversized one announces 0x200000, or 2097152,
  // and must be refused on its header, as only three bytes follow.
  const Case cases[] = {
      {"undecodable frame", true, [] { return Bytes{0, 0, 0, 5, 0xff, 0xfe, 0x01, 0x02, 0x03}; },
       "undecodable", false},
      {"frame without a message type", true,
       [] {
         Object o;
         o.putString("cmd", "PingServer");
         return proto::encodeFrame(o).value();
       },
       "undecodable", false},
      {"oversized frame", true, [] { return Bytes{0, 0x20, 0, 0, 1, 2, 3}; }, "frame refused",
       true},
      {"missing key", true, [] { return command("UpgradeUserMonster", Object()); }, "\"id\"",
       false},
      {"wrong type of a key", true,
       [] {
         Object p;
         p.putString("node", "1");
         return command("CallUpdatePower", p);
       },
       "must be an int", false},
      {"wrong type of the win flag", true,
       [] {
         // The other keys have their proper types, so the error can only be about the int given
         // for the flag.
         Object p;
         p.putInt("node", 1).putInt("is_win", 1).putIntArray("listMonsters", {1, 2});
         return command("UpdateAfterWinBoss", p);
       },
       "is_win", false},
      {"monster list of objects", true,
       [] {
         Object p;
         p.putInt("node", 1).putBool("is_win", true).putObjectArray("listMonsters", {Object()});
         return command("UpdateAfterWinBoss", p);
       },
       "listMonsters", false},
      {"unknown command", true, [] { return command("GiveMeGold", Object()); }, "unknown command",
       false},
      {"command before login", false,
       [] {
         Object p;
         p.putInt("exp", 5).putInt("id", 1);
         return command("TransmissionExpToMonster", p);
       },
       "log in first", false},
      {"a message only the server sends", true,
       [] {
         return frameOf(proto::LoginResult{true, 7, ""});
       },
       "does not send", false},
      {"flooding faster than the rate", true, [] { return pings(30); }, "too many requests", false},
  };
  {
    TestClient owner;  // creates the profile the bad inputs must not touch
    ASSERT_TRUE(owner.connect(server.port()));
    ASSERT_TRUE(findLoginOk(owner.login("device-bad_Android")));
  }
  // Taken after the first login, when the profile exists. Each case logs in again before
  // comparing, so a repeated login must not alter these values either.
  const std::string before = snapshot();
  for (const Case& c : cases) {
    TestClient client;
    ASSERT_TRUE(client.connect(server.port())) << c.what;
    if (c.loggedIn) {
      ASSERT_TRUE(findLoginOk(client.login("device-bad_Android"))) << c.what;
    }
    ASSERT_TRUE(client.sendRaw(c.bytes())) << c.what;
    std::optional<proto::ServerError> error;
    // Other messages may come before the error, such as answers to the first pings of the flood,
    // so they are skipped.
    while (auto m = client.receive()) {
      if (auto* e = std::get_if<proto::ServerError>(&*m)) {
        error = *e;
        break;
      }
    }
    ASSERT_TRUE(error) << c.what;
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << c.what << ": " << error->reason;
    EXPECT_EQ(error->closing, c.closes) << c.what;
    // An expected close gets a long wait; a connection that should stay open is watched only
    // briefly, to keep the run short.
    EXPECT_EQ(client.closedByServer(c.closes ? 3000 : 200), c.closes) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }

  // The server is still there for everyone.
  TestClient after;
  ASSERT_TRUE(after.connect(server.port()));
  ASSERT_TRUE(findLoginOk(after.login("device-bad_Android")));
  Object ping;
  ping.putInt("indexPing", 1);
  EXPECT_TRUE(after.request("PingServer", ping));
}

TEST_F(BadInputTest, FloodingIsCutToTheBurstAndTheConnectionRecovers) {
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(findLoginOk(client.login("device-flood_Android")));
  ASSERT_TRUE(client.sendRaw(pings(40)));
  int answered = 0;
  int errors = 0;
  while (auto m = client.receive(300)) {
    if (std::holds_alternative<proto::ExtensionResponse>(*m)) ++answered;
    if (std::holds_alternative<proto::ServerError>(*m)) ++errors;
  }
  EXPECT_GE(answered, 9);  // the burst (less the login), and a token or two of refill
  // With no limit all 40 would be answered. The bound leaves room for tokens refilled while the
  // pings are being handled.
  EXPECT_LT(answered, 20);
  EXPECT_EQ(errors, 1);  // one error per streak, not one per dropped request
  // After a pause the bucket has refilled and requests are served again.
  Object ping;
  // At 20 requests per second a token returns every 50 ms, so the 300 ms of silence that ended the
  // loop is worth about six.
  ping.putInt("indexPing", 99);
  EXPECT_TRUE(client.request("PingServer", ping));

  // A client that goes on flooding long past the limit is dropped.
  ASSERT_TRUE(client.sendRaw(pings(200)));
  EXPECT_TRUE(client.closedByServer());
}

TEST_F(BadInputTest, ABadClientDoesNotDisturbAnother) {
  TestClient good;
  ASSERT_TRUE(good.connect(server.port()));
  ASSERT_TRUE(findLoginOk(good.login("device-good_Android")));
  TestClient bad;
  ASSERT_TRUE(bad.connect(server.port()));
  // Half a frame, then silence: the server must not wait on it.
  ASSERT_TRUE(bad.sendRaw(Bytes{0, 0, 1, 0, 9, 9}));
  // The unfinished frame announces 256 bytes and brings two. The good client is served while it is
  // pending, and again after the bad one closes in the middle of it.
  Object ping;
  ping.putInt("indexPing", 1);
  EXPECT_TRUE(good.request("PingServer", ping));
  bad.close();
  EXPECT_TRUE(good.request("PingServer", ping));
}

}  // namespace
}  // namespace qv::server::test

namespace qv::server::test {
namespace {

TEST(SilentPeerTest, ConnectionsThatNeverSpeakAreClosed) {
  TestServer server([](ServerSettings& s) {
    s.loginTimeoutSeconds = 1;
    s.httpIdleSeconds = 1;
  });
  ASSERT_TRUE(server.start());
  TestClient silent;
  ASSERT_TRUE(silent.connect(server.port()));
  // The client has sent nothing, so the first message it receives must be the notice that comes
  // before the close.
  auto m = silent.receive(5000);
  ASSERT_TRUE(m);
  auto* error = std::get_if<proto::ServerError>(&*m);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->closing);
  EXPECT_NE(error->reason.find("no login"), std::string::npos) << error->reason;
  EXPECT_TRUE(silent.closedByServer());

  // A logged-in player is not affected by the login deadline.
  TestClient player;
  ASSERT_TRUE(player.connect(server.port()));
  ASSERT_TRUE(findLoginOk(player.login("device-patient_Android")));
  // The wait outlasts the one-second login deadline, so a connection still open shows that logging
  // in lifted it.
  EXPECT_FALSE(player.closedByServer(1500));

  // Half a request to the content server, then silence.
  TestClient http;
  ASSERT_TRUE(http.connect(server.httpPort()));
  // There is no blank line to end the headers, so the request stays incomplete and the idle limit
  // has to end it.
  const std::string partial = "GET /configs/mapconfig HTTP/1.1\r\n";
  ASSERT_TRUE(http.sendRaw(Bytes(partial.begin(), partial.end())));
  EXPECT_TRUE(http.closedByServer(5000));
}

}  // namespace
}  // namespace qv::server::test
