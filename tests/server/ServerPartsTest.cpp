/*
 * Tests pieces of the server directly, without starting one: the SHA-256 digest, the shortened
 * name, settings from flags and JSON, and the game records. Bad input is reported through return
 * values, so the tests look at error texts and empty results and not at exceptions. Settings and
 * records are held to different standards: a setting of the wrong type is an error, while a number
 * in a record that cannot be read becomes 0.
 */
#include <gtest/gtest.h>

#include "server/GameRecords.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/Sha256.h"

namespace qv::server {
namespace {

TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  };
  // The 56-character input leaves no room in its 64-byte block for the padding byte and the 8-byte
  // length (56 + 1 + 8 = 65), so it needs a second block. The million characters run through
  // thousands of blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sha256::hex(c.input), c.hex) << c.input.size();
}

TEST(Sha256Test, StreamingMatchesOneShotAcrossBlockBoundaries) {
  std::string data;
  // Gives 300 bytes that take on every byte value and differ from one 64-byte block to the next,
  // so a lost, repeated or swapped block would change the digest.
  for (int i = 0; i < 300; ++i)
    data.push_back(static_cast<char>(i * 7 + 3));
  const Sha256::Digest whole = Sha256::digest(data);
  // 0 makes the first update empty; 63, 64 and 65 stop just before, at and just after the end of a
  // block; 128 fills two blocks. The digest must not depend on where the data is cut.
  for (std::size_t split : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u}) {
    Sha256 h;
    h.update(std::string_view(data).substr(0, split));
    h.update(std::string_view(data).substr(split));
    EXPECT_EQ(h.finish(), whole) << split;
  }
}

TEST(ShortNameTest, NeverShowsTheWholeName) {
  const std::string id = "0123456789abcdef0123456789abcdef_Android";
  std::string shown = shortName(id);
  EXPECT_EQ(shown.find("789abcdef_Android"), std::string::npos);
  // rfind with position 0 can match only at the start, so this is a prefix test: the first six
  // characters stay readable.
  EXPECT_EQ(shown.rfind("012345", 0), 0u);
  // A prefix would give away a name this short, so it is masked entirely.
  EXPECT_EQ(shortName("abc"), "***");
}

TEST(ServerSettingsTest, FlagsOverrideTheFileAndBadInputIsReported) {
  {
    const char* argv[] = {"quorvent-server", "--port",  "0",      "--http-port", "8181",
                          "--editors",       "ann,bob", "--zone", "Test",        "--db",
                          "/tmp/x.db"};
    // The count includes the program name: 1 + 5 flags with a value each = 11.
    SettingsParse p = parseServerSettings(11, argv);
    ASSERT_TRUE(p.settings) << p.error;
    EXPECT_EQ(p.settings->port, 0);
    EXPECT_EQ(p.settings->httpPort, 8181);
    EXPECT_EQ(p.settings->editors, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(p.settings->zone, "Test");
    EXPECT_EQ(p.settings->dbPath, "/tmp/x.db");
    EXPECT_FALSE(p.settings->trustUnverifiedReports) << "only replayed battles are paid by default";
  }
  {
    // This flag takes no value; the port still being read as 0 shows that it did not swallow the
    // next argument.
    const char* argv[] = {"quorvent-server", "--trust-unverified-reports", "--port", "0"};
    SettingsParse p = parseServerSettings(4, argv);
    ASSERT_TRUE(p.settings) << p.error;
    EXPECT_TRUE(p.settings->trustUnverifiedReports);
    EXPECT_EQ(p.settings->port, 0);
  }
  struct Bad {
    std::vector<const char*> argv;
    const char* error;
  };
  // 70000 is above 65535, the highest port, and 12x has text after its number; both errors name
  // the flag. --content is the last argument, so no value follows it.
  const Bad bad[] = {
      {{"s", "--port", "70000"}, "--port"},
      {{"s", "--port", "12x"}, "--port"},
      {{"s", "--wat", "1"}, "unknown flag"},
      {{"s", "--content"}, "missing value"},
      {{"s", "--config", "/nonexistent/settings.json"}, "cannot read"},
  };
  for (const Bad& b : bad) {
    SettingsParse p = parseServerSettings(static_cast<int>(b.argv.size()), b.argv.data());
    EXPECT_FALSE(p.settings) << b.error;
    EXPECT_NE(p.error.find(b.error), std::string::npos) << p.error;
  }
  const char* help[] = {"s", "--help"};
  EXPECT_TRUE(parseServerSettings(2, help).help);

  ServerSettings s;
  // The result is empty on success and an error text otherwise.
  EXPECT_EQ(applySettingsJson(R"({"ping_delay_ms": 1500, "ping_silent": true, "port": 0})", s), "");
  EXPECT_EQ(s.pingDelayMs, 1500);
  EXPECT_TRUE(s.pingSilent);
  EXPECT_EQ(applySettingsJson(R"({"trust_unverified_reports": true})", s), "");
  EXPECT_TRUE(s.trustUnverifiedReports);
  EXPECT_NE(applySettingsJson(R"({"trust_unverified_reports": "yes"})", s), "");
  EXPECT_NE(applySettingsJson(R"({"port": "nine"})", s), "");
  EXPECT_NE(applySettingsJson(R"({"colour": 1})", s), "");
  EXPECT_NE(applySettingsJson("[1]", s), "");
}

TEST(GameRecordsTest, NumbersAreReadLenientlyAndTheFirstRecordWins) {
  // A cost of 7 written as text reads as 7, and true reads as 0. The second record of node 1 loses
  // to the first, and [1,2] is dropped because it is not an object. A gift that is not JSON does
  // not cost node 4 its record.
  GameRecords r = GameRecords::build(
      {{"mapconfig",
        {R"({"node":1,"list_boss_id":"4,5,6","power_cost":"7","gift":"{\"exp\":\"30\",\"gold\":12.5}"})",
         R"({"node":1,"list_boss_id":"9","power_cost":99})",
         R"({"node":"4","list_boss_id":"","power_cost":true,"gift":"not json"})", "[1,2]"}}},
      R"({"upgrade_monster":[0,"15",2.5,"x"]})");
  ASSERT_TRUE(r.node(1));
  EXPECT_EQ(r.node(1)->GetListBossId(), (std::vector<std::int32_t>{4, 5, 6}));
  EXPECT_EQ(r.node(1)->PowerCost, 7);
  EXPECT_EQ(r.node(1)->GetGiftValue("exp"), 30);
  EXPECT_EQ(r.node(1)->GetGiftValue("gold"), 0);  // a fraction reads as 0
  ASSERT_TRUE(r.node(4));
  EXPECT_TRUE(r.node(4)->GetListBossId().empty());
  EXPECT_EQ(r.node(4)->PowerCost, 0);
  // The highest node number and not the count: there are no records for nodes 2 and 3.
  EXPECT_EQ(r.lastNode(), 4);
  EXPECT_FALSE(r.node(2));
  // Level n reads entry n - 1, so level 2 gets 15, while 2.5 and the text x at levels 3 and 4 read
  // as 0.
  EXPECT_EQ(r.upgradeRequirement(2), 15);
  EXPECT_EQ(r.upgradeRequirement(3), 0);
  EXPECT_EQ(r.upgradeRequirement(4), 0);
  EXPECT_FALSE(r.upgradeRequirement(5));  // past the table's end
  EXPECT_FALSE(r.upgradeRequirement(0));
}

TEST(GameRecordsTest, ASnapshotGivesTheSameRecordsAndItsKeyFollowsTheRecords) {
  GameRecords::Lists lists = {
      {"mapconfig", {R"({"node":1,"list_boss_id":"1","max_turn":20,"gift":"{}"})"}},
      {"bossconfig", {R"({"id":1,"hp":"300","damage":12.5,"branch":2})"}},
      {"monsterconfig", {R"({"id":1,"hp":100,"damage":10,"branch":1})"}},
      {"skillconfig", {R"({"skill_id":1,"config":"{\"percent\":50}"})"}}};
  GameRecords a = GameRecords::build(lists, "{}");
  auto again = GameRecords::fromSnapshot(a.snapshot());
  ASSERT_TRUE(again);
  // Equal hashes stand in for comparing the records field by field.
  EXPECT_EQ(qv::rules::recordsHash(*again), qv::rules::recordsHash(a.records()));
  EXPECT_EQ(a.snapshotKey().size(), 64u);
  // The key follows from the content: a second build from the same lists gives the same key.
  EXPECT_EQ(GameRecords::build(lists, "{}").snapshotKey(), a.snapshotKey());

  // Only one boss's hp changes, by 1, and both the key and the hash must follow.
  lists["bossconfig"][0] = R"({"id":1,"hp":"301","damage":12.5,"branch":2})";
  GameRecords b = GameRecords::build(lists, "{}");
  EXPECT_NE(b.snapshotKey(), a.snapshotKey());
  EXPECT_NE(qv::rules::recordsHash(b.records()), qv::rules::recordsHash(a.records()));
  EXPECT_FALSE(GameRecords::fromSnapshot("not json"));
}

}  // namespace
}  // namespace qv::server
