// The pieces the limits are made of, without sockets.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "protocol/Commands.h"
#include "server/AddressLimits.h"
#include "server/CommandLimits.h"
#include "server/DescriptorBudget.h"
#include "server/HttpRequestReader.h"
#include "server/ServedGameConfig.h"
#include "server/ServerSettings.h"

namespace qv::server {
namespace {

// Whatever the process limit, both kinds of connection get a share and the total fits. An HTTP
// connection is counted twice in the sum: at a limit of 64, with at least 16 reserved, game
// connections plus twice the HTTP ones may come to 48 at most.
TEST(DescriptorBudgetTest, SharesLeaveHeadroomAtEverySize) {
  for (std::size_t limit : {64u, 256u, 1024u, 4096u, 20000u, 1048576u}) {
    DescriptorBudget b = DescriptorBudget::share(limit);
    EXPECT_GT(b.gameConnections, 0u) << limit;
    EXPECT_GT(b.httpConnections, 0u) << limit;
    EXPECT_GE(b.reserved, 16u) << limit;
    EXPECT_GT(b.gameConnections, b.httpConnections) << limit;
    EXPECT_LE(b.gameConnections + 2 * b.httpConnections + b.reserved, limit) << limit;
  }
  // This machine's kind of limit: the game share stays well below it.
  DescriptorBudget b = DescriptorBudget::share(20000);
  EXPECT_LT(b.gameConnections, 14000u);
  EXPECT_NE(b.describe().find("game connections up to"), std::string::npos);
}

// The descriptor limit belongs to the whole process, so this test changes it for every other test
// in the same run until it is put back.
TEST(DescriptorBudgetTest, TheSoftLimitIsRaisedToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  // With a hard limit of at least 512, the soft value of 256 set below is surely lower, so there
  // is something to raise.
  if (before.rlim_max < 512) GTEST_SKIP() << "hard limit too low to lower the soft one";
  rlimit lowered = before;
  lowered.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  DescriptorBudget b = DescriptorBudget::take();
  rlimit after{};
  getrlimit(RLIMIT_NOFILE, &after);
  // Put back before the first expectation, and only after the raised value was read into `after`.
  // The hard limit was never changed, so restoring the soft one needs no privilege.
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(b.raisedFrom, 256u);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(b.limit, static_cast<std::size_t>(before.rlim_max));
  EXPECT_NE(b.describe().find("raised from 256"), std::string::npos) << b.describe();
}

// Built with two connections per address and three new profiles a minute. The time is passed in,
// so the refill is tested without sleeping.
TEST(AddressLimitsTest, ConnectionsAndNewProfilesPerAddress) {
  AddressLimits limits(2, 3);
  AddressLimits::Key a{};
  AddressLimits::Key b{};
  // The keys differ in this one byte only, and must still be counted apart.
  b[15] = 1;
  EXPECT_TRUE(limits.tryConnect(a));
  EXPECT_TRUE(limits.tryConnect(a));
  EXPECT_FALSE(limits.tryConnect(a));
  EXPECT_TRUE(limits.tryConnect(b));
  limits.disconnect(a);
  EXPECT_EQ(limits.connections(a), 1u);
  EXPECT_TRUE(limits.tryConnect(a));

  auto t0 = AddressLimits::Clock::now();
  // The bucket starts full, so three tokens can go at the same instant.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(limits.takeProfileToken(a, t0)) << i;
  EXPECT_FALSE(limits.takeProfileToken(a, t0));
  limits.returnProfileToken(a);  // a login that found its profile
  EXPECT_TRUE(limits.takeProfileToken(a, t0));
  // Three a minute is one token per 20 seconds: after 10 seconds the empty bucket holds half a
  // token, after 21 slightly more than one.
  EXPECT_FALSE(limits.takeProfileToken(a, t0 + std::chrono::seconds(10)));
  EXPECT_TRUE(limits.takeProfileToken(a, t0 + std::chrono::seconds(21)));  // 3 a minute
  EXPECT_TRUE(limits.takeProfileToken(b, t0));

  // Addresses with nothing open and a full bucket are forgotten.
  limits.disconnect(b);
  // b has no connection left and five minutes refill its bucket, so it is dropped. a still holds
  // two connections and stays, whatever its bucket says.
  limits.sweep(t0 + std::chrono::minutes(5));
  EXPECT_EQ(limits.addresses(), 1u);
  // A rate of 0 means no limit on new profiles, not that none are allowed.
  AddressLimits unlimited(1, 0);
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(unlimited.takeProfileToken(a));
}

TEST(CommandLimitsTest, EachCommandIsHeldToItsRow) {
  CommandLimits limits(4096);
  proto::Object team;
  team.putIntArray("listMonsters", {1, 2, 3, 4, 5});
  proto::Object six;
  six.putIntArray("listMonsters", {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* cmd;
    // A reference, so the objects it names are declared before the table and outlive it.
    const proto::Object& params;
    std::size_t frameBytes;
    const char* error;  // "" when allowed
  };
  const proto::Object none;
  // The sizes sit on both sides of a row's limit: CallUpdatePower passes at 1024 bytes and fails
  // at 1025. A valid team of five is still refused at 70000 bytes, so size and content are checked
  // separately.
  const Case cases[] = {
      {"UpdateAfterWinBoss", team, 120, ""},
      {"UpdateAfterWinBoss", six, 120, "a team has at most 5"},
      {"UpdateAfterArenaGame", six, 120, "a team has at most 5"},
      {"UpdateAfterWinBoss", team, 70000, "too large"},
      // A boss's death carries the journal so far: 27 links of a long battle are 1036 bytes.
      {"UpdateAfterBossDie", none, 8000, ""},
      {"UpdateAfterBossDie", none, 70000, "too large"},
      {"CallUpdatePower", none, 1024, ""},
      {"CallUpdatePower", none, 1025, "too large"},
      {"UpdateUserConfig", none, 8000, ""},
      {"UpdateUserConfig", none, 9000, "too large"},
      {"UpdateConfigNode", none, 200000, ""},
      {"SomethingNew", none, 900000, ""},  // no row: the frame limit holds it
  };
  for (const Case& c : cases) {
    std::string error = limits.check(c.cmd, c.params, c.frameBytes);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "") << c.cmd << " " << c.frameBytes;
    } else {
      // Only a part of the message is matched, so its wording may grow; an allowed command must
      // give exactly "".
      EXPECT_NE(error.find(c.error), std::string::npos) << c.cmd << ": " << error;
    }
  }
  // Every command a client sends has its own row, so a new command cannot go unbounded.
  for (std::string_view cmd : proto::cmd::kRequests)
    EXPECT_TRUE(CommandLimits::covers(cmd)) << cmd;
  // Without this, a covers() that said yes to everything would pass the loop above.
  EXPECT_FALSE(CommandLimits::covers("SomethingNew"));

  proto::Object login;
  // The login as a whole is small at 400 bytes, so it is the single field of 257 characters that
  // is refused, and the error names it.
  login.putString("divice_model", "phone").putString("divice_name", std::string(257, 'n'));
  EXPECT_NE(limits.checkLogin(login, 400).find("divice_name"), std::string::npos);
  EXPECT_NE(limits.checkLogin(proto::Object(), 5000).find("too large"), std::string::npos);
  EXPECT_EQ(limits.checkLogin(proto::Object().putString("fid", ""), 200), "");
}

// The table gives each input to a fresh reader in one piece; the second half feeds two pipelined
// requests through a single reader.
TEST(HttpRequestReaderTest, ReadsHeadsAndRefusesWhatItMustNot) {
  using Status = HttpRequestReader::Status;
  struct Case {
    const char* what;
    std::string bytes;
    Status status;
  };
  // Against a limit of 256 bytes, the 300-character paddings are too large wherever they sit. The
  // endless field has no line end, yet must give TooLarge rather than NeedMore, or a client could
  // make the buffer grow forever. A Content-Length of 0 counts as no body.
  const Case cases[] = {
      {"GET", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", Status::Ready},
      {"HTTP/1.0", "HEAD /a HTTP/1.0\r\n\r\n", Status::Ready},
      {"half a head", "GET /a HTTP/1.1\r\nHost:", Status::NeedMore},
      {"not HTTP", "nonsense\r\n\r\n", Status::Malformed},
      {"bad version", "GET /a HTTP/9\r\n\r\n", Status::Malformed},
      {"a field without a colon", "GET /a HTTP/1.1\r\nHost x\r\n\r\n", Status::Malformed},
      {"a body", "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", Status::HasBody},
      {"a chunked body", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Status::HasBody},
      {"a zero length", "GET /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n", Status::Ready},
      {"a long line", "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", Status::TooLarge},
      {"long fields", "GET /a HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n",
       Status::TooLarge},
      {"an endless field", "GET /a HTTP/1.1\r\nX: " + std::string(300, 'a'), Status::TooLarge},
  };
  for (const Case& c : cases) {
    HttpRequestReader reader(256);
    reader.feed(c.bytes);
    EXPECT_EQ(static_cast<int>(reader.status()), static_cast<int>(c.status)) << c.what;
  }

  // Byte by byte, then the next request of a pipeline after a reset.
  const std::string two =
      "GET /configs/x?v=1 HTTP/1.1\r\nConnection: close\r\n\r\nHEAD /b HTTP/1.1\r\n\r\n";
  HttpRequestReader reader(8192);
  std::string buffer;
  std::size_t i = 0;
  while (reader.status() == HttpRequestReader::Status::NeedMore && i < two.size()) {
    buffer.push_back(two[i++]);
    // feed() returns how many bytes it used up. The caller drops those and offers the rest again
    // together with the next byte.
    buffer.erase(0, reader.feed(buffer));
  }
  ASSERT_EQ(reader.status(), HttpRequestReader::Status::Ready);
  EXPECT_EQ(reader.request().method, "GET");
  EXPECT_EQ(reader.request().target, "/configs/x?v=1");
  EXPECT_FALSE(reader.request().keepAlive);
  // The reader holds its finished request until reset; only then can it take the next head. The
  // bytes not yet fed follow in one piece.
  reader.reset();
  buffer += two.substr(i);
  buffer.erase(0, reader.feed(buffer));
  ASSERT_EQ(reader.status(), HttpRequestReader::Status::Ready);
  EXPECT_EQ(reader.request().method, "HEAD");
  EXPECT_TRUE(reader.request().keepAlive);
  // The second head was used up to its last byte, so nothing is left to be mistaken for a third
  // request.
  EXPECT_TRUE(buffer.empty());
}

TEST(ServedGameConfigTest, OnlyTheAddressTheFileNamesIsReplaced) {
  struct Case {
    const char* what;
    std::string in;
    bool changed;
  };
  // A missing port is not added, and a port written as text is not replaced. Input that is no JSON
  // object comes back as it was, and so does a file that already names the right address.
  const Case cases[] = {
      {"ip and port", R"({"a":1,"server":{"ip":"1.2.3.4","port":9933,"zone":"Z"},"z":[1]})", true},
      {"already right", R"({"server":{"ip":"h","port":77}})", false},
      {"no port", R"({"server":{"ip":"1.2.3.4","zone":"Z"}})", true},
      {"no server entry", R"({"version":{}})", false},
      {"a port that is text", R"({"server":{"port":"9933"}})", false},
      {"not JSON", "<html>", false},
      {"a list", "[1,2]", false},
  };
  for (const Case& c : cases) {
    std::string out = ServedGameConfig::patch(c.in, "h", 77);
    // Compared as text: where nothing needs replacing, the output must equal the input byte for
    // byte.
    EXPECT_EQ(out != c.in, c.changed) << c.what << ": " << out;
    if (!c.changed) continue;
    // ordered_json keeps its keys in file order and compares them in that order, so a patch that
    // sorted the keys would fail below.
    auto json = nlohmann::ordered_json::parse(out);
    EXPECT_EQ(json["server"]["ip"], "h") << c.what;
    auto in = nlohmann::ordered_json::parse(c.in);
    EXPECT_EQ(json["server"].contains("port"), in["server"].contains("port")) << c.what;
    // Everything else, in its order.
    in["server"]["ip"] = "h";
    if (in["server"].contains("port")) in["server"]["port"] = 77;
    EXPECT_EQ(json, in) << c.what;
  }
  // No public host and a wildcard bind: the file's ip stays.
  auto kept = nlohmann::json::parse(
      ServedGameConfig::patch(R"({"server":{"ip":"10.0.0.9","port":1}})", "", 5));
  EXPECT_EQ(kept["server"]["ip"], "10.0.0.9");
  EXPECT_EQ(kept["server"]["port"], 5);
}

// applySettingsJson returns "" on success and a message otherwise. A rate of 0 new profiles is
// accepted here, while -1 is refused below.
TEST(ServerSettingsTest, LimitSettingsAreReadAndChecked) {
  ServerSettings s;
  EXPECT_EQ(applySettingsJson(R"({"game_idle_s": 0.5, "http_header_s": 2, "public_host": "h",
      "public_port": 443, "max_connections_per_address": 7, "new_profiles_per_minute": 0,
      "store_queue_max": 9, "connection_pending_max": 3, "store_ms_per_s": 20,
      "store_ms_burst": 100, "max_http_connections": 50, "http_write_s": 4,
      "http_min_bytes_per_s": 1000, "max_http_connections_per_address": 5,
      "max_http_header_bytes": 4096})",
                              s),
            "");
  EXPECT_DOUBLE_EQ(s.gameIdleSeconds, 0.5);
  EXPECT_EQ(s.publicHost, "h");
  EXPECT_EQ(s.publicPort, 443);
  EXPECT_EQ(s.maxConnectionsPerAddress, 7u);
  EXPECT_EQ(s.storeQueueMax, 9u);
  EXPECT_EQ(s.maxHttpHeaderBytes, 4096u);
  // Each text has one fault: a value out of range, a word where a number belongs, or, in the last,
  // a misspelled key, which must be reported instead of silently ignored.
  const char* bad[] = {
      R"({"game_idle_s": 0})",
      R"({"public_port": 70000})",
      R"({"store_queue_max": 0})",
      R"({"store_ms_per_s": -1})",
      R"({"new_profiles_per_minute": -1})",
      R"({"max_http_header_bytes": 10})",
      R"({"http_header_s": "soon"})",
      R"({"max_connections_per_adress": 3})",
  };
  for (const char* text : bad) {
    ServerSettings t;
    EXPECT_NE(applySettingsJson(text, t), "") << text;
  }
  const char* argv[] = {"s", "--public-host", "play.example.org", "--public-port", "4000"};
  SettingsParse p = parseServerSettings(5, argv);
  // A fatal check, since the lines after it dereference the settings.
  ASSERT_TRUE(p.settings) << p.error;
  EXPECT_EQ(p.settings->publicHost, "play.example.org");
  EXPECT_EQ(p.settings->publicPort, 4000);
}

}  // namespace
}  // namespace qv::server
