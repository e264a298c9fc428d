/*
 * Checks the game rules by sending commands as a logged-in player and comparing the answer with
 * the rows in users and monsters. The fixture starts a server, connects one client and logs it in,
 * so a test begins with a new profile. Tests then set starting values with SQL, bypassing the
 * rules, send a command through ask and read the columns back. Battles follow a fixed order:
 * CallUpdatePower opens one, UpdateAfterBossDie counts its bosses and UpdateAfterWinBoss closes
 * it. A refusal is an ordinary answer with stts 0, not a failed request.
 */
#include <gtest/gtest.h>

#include "TestClient.h"
#include "TestServer.h"

namespace qv::server::test {
namespace {

using proto::Object;

Object nodeParam(int node) {
  Object o;
  o.putInt("node", node);
  return o;
}

// turn and total_remove are the same in every report built here, so the different gains in
// BattleEndings do not come from these two fields.
Object report(int node, bool win, std::vector<std::int32_t> monsters) {
  Object o;
  o.putInt("node", node).putInt("turn", 7).putInt("total_remove", 40);
  o.putIntArray("listMonsters", std::move(monsters)).putBool("is_win", win);
  return o;
}

// One logged-in player on a fresh server; the database is read and set up with SQL.
class RulesTest : public ::testing::Test {
 protected:
  // The callback writes the flag into the server's settings; it stays off unless a derived fixture
  // asks for it.
  explicit RulesTest(bool trustUnverifiedReports = false)
      : server([trustUnverifiedReports](ServerSettings& s) {
          s.trustUnverifiedReports = trustUnverifiedReports;
        }) {}

  // Order matters: the client needs a started server to connect to, and the commands in the tests
  // act on the profile this login creates.
  void SetUp() override {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.connect(server.port()));
    ASSERT_TRUE(findLoginOk(client.login("device-rules_Android")));
  }

  // Uses EXPECT because gtest's fatal assertions need a function that returns void. When no answer
  // comes, the empty object returned has no fields, so checks with a -1 default fail as well. A
  // refusal by the rules still counts as an answer here.
  Object ask(const std::string& cmd, const Object& params) {
    std::string error;
    auto answer = client.request(cmd, params, &error);
    EXPECT_TRUE(answer) << cmd << ": " << error;
    return answer.value_or(Object());
  }
  // Has no WHERE clause, so it relies on the table holding exactly one user; the later logins in
  // these tests reuse the same name and add no row.
  std::int64_t user(const std::string& column) {
    return server.sqlInt("SELECT " + column + " FROM users");
  }
  std::int64_t monster(int id, const std::string& column) {
    return server.sqlInt("SELECT " + column +
                         " FROM monsters WHERE monster_id = " + std::to_string(id));
  }
  void setUser(const std::string& assignments) { server.sql("UPDATE users SET " + assignments); }

  // Declared before client and therefore destroyed after it, so the client goes away while the
  // server still exists.
  TestServer server;
  TestClient client;
};

// Reports without a journal (clients older than journals), on a server told to trust them: paid
// as they claim. Replayed reports are in VerifiedReportTest.
class TrustedReportsTest : public RulesTest {
 protected:
  // TEST_F constructs its fixture without arguments, so turning the flag on takes a class of its
  // own.
  TrustedReportsTest() : RulesTest(true) {}
};

TEST_F(RulesTest, PowerComesBackOnePointPer300SecondsBelow100) {
  struct Case {
    int power;
    std::int64_t elapsed;
    int power_after;
    int timer_after;
  };
  // From 90, 650 seconds give 2 points and leave 50 on the timer. From 99, 299 seconds give
  // nothing and 300 give the last point. At the cap the timer reads 0 however long the wait, and
  // 120, being above the cap, is neither raised nor cut.
  const Case cases[] = {
      {90, 650, 92, 50},    {99, 299, 99, 299},  {99, 300, 100, 0},
      {95, 100000, 100, 0}, {120, 1000, 120, 0}, {100, 50, 100, 0},
  };
  for (const Case& c : cases) {
    setUser("power = " + std::to_string(c.power) +
            ", power_since = " + std::to_string(TestServer::kStartTime));
    server.advance(c.elapsed);
    Object answer = ask("UpdatePowerByTimer", Object());
    EXPECT_EQ(answer.getInt("power", -1), c.power_after) << c.power << "+" << c.elapsed;
    EXPECT_EQ(answer.getInt("timer_power", -1), c.timer_after) << c.power << "+" << c.elapsed;
    // Puts the clock back to the start time, so this case's seconds are not added to those of the
    // next.
    server.advance(-c.elapsed);
  }

  // The login reports the same clock.
  setUser("power = 50, power_since = " + std::to_string(TestServer::kStartTime));
  // 1020 seconds are three whole points with 120 seconds left over.
  server.advance(3 * 300 + 120);
  // Logging in under the same name replaces the fixture's connection, so ask is not used after
  // this point.
  TestClient again;
  ASSERT_TRUE(again.connect(server.port()));
  auto profile = findLoginOk(again.login("device-rules_Android"));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->getInt("power"), 53);
  EXPECT_EQ(profile->getInt("timer_power"), 120);
}

TEST_F(RulesTest, CallUpdatePowerOpensABattleAndTakesTheCost) {
  // Node 1 costs 5, so a full 100 drops to 95.
  Object answer = ask("CallUpdatePower", nodeParam(1));
  EXPECT_EQ(answer.getInt("stts"), 1);
  EXPECT_EQ(answer.getInt("power"), 95);
  EXPECT_EQ(user("power"), 95);
  EXPECT_EQ(user("battle_state"), 1);
  EXPECT_EQ(user("battle_node"), 1);
  // Dropping below the cap starts the regeneration clock now.
  server.advance(300);
  EXPECT_EQ(ask("UpdatePowerByTimer", Object()).getInt("power"), 96);

  // Too little power for the node: refused, and nothing is taken. Node 3 costs 60.
  setUser("node = 3");
  // Accepted although the battle on node 1 was never reported; 96 - 60 leaves 36.
  ask("CallUpdatePower", nodeParam(3));
  EXPECT_EQ(user("power"), 36);
  server.advance(100);  // 200 s to the next point; 24 points short
  Object refused = ask("CallUpdatePower", nodeParam(3));
  EXPECT_EQ(refused.getInt("stts", -1), 0);
  // 24 points are missing. The next is 200 seconds away and the other 23 take 300 each: 7100
  // seconds, or 118:20.
  EXPECT_NE(refused.getString("error").find("needs 60 power and you have 36 (enough in 118:20)"),
            std::string::npos)
      << refused.getString("error");
  EXPECT_EQ(refused.getInt("power", -1), 36);
  EXPECT_EQ(refused.getInt("timer_power", -1), 100);
  // A refusal opens no battle, so it carries no seed.
  EXPECT_FALSE(refused.has("battle_seed"));
  EXPECT_EQ(user("power"), 36);
}

TEST_F(RulesTest, CallUpdatePowerRefusesNodesThatCannotBePlayed) {
  // 0 and -1 lie below the first node, and 4 lies past the last.
  for (int node : {0, 2, 4, -1}) {  // 2 and 3 exist but are beyond the frontier (1)
    Object answer = ask("CallUpdatePower", nodeParam(node));
    EXPECT_EQ(answer.getInt("stts", -1), 0) << node;
    EXPECT_FALSE(answer.getString("error").empty()) << node;
  }
  EXPECT_EQ(user("power"), 100);
  EXPECT_EQ(user("battle_state"), 0);
}

TEST_F(TrustedReportsTest, BossDeathAddsStoredExperienceOncePerBossOfTheOpenBattle) {
  // No battle opened yet: nothing.
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(1)).getInt("stts", -1), 0);
  EXPECT_EQ(user("exp_storage"), 0);

  ask("CallUpdatePower", nodeParam(1));  // two bosses, 10 each
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(1)).getLong("exp_storage"), 10);
  // A call for another node must not use up one of the two bosses: the next call for node 1 is
  // still paid.
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(2)).getInt("stts", -1), 0);  // not this battle
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(1)).getLong("exp_storage"), 20);
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(1)).getInt("stts", -1), 0);  // a third boss?
  EXPECT_EQ(user("exp_storage"), 20);

  // A new battle counts its bosses again; the storage stops at 9999.
  setUser("node = 3, exp_storage = 9000");
  ask("CallUpdatePower", nodeParam(3));
  // Reaching 9999 from 9000 takes a boss worth at least 999; whatever exceeds the cap is dropped.
  EXPECT_EQ(ask("UpdateAfterBossDie", nodeParam(3)).getLong("exp_storage"), 9999);
  EXPECT_EQ(user("exp_storage"), 9999);
}

TEST_F(TrustedReportsTest, WinOnTheFrontierMovesOnAndPaysTheGift) {
  ask("CallUpdatePower", nodeParam(1));
  ask("UpdateAfterBossDie", nodeParam(1));
  ask("UpdateAfterBossDie", nodeParam(1));
  // A nonzero start for one monster shows that before_exp is its own value before the gain: 5 + 40
  // gives 45.
  server.sql("UPDATE monsters SET exp = 5 WHERE monster_id = 2");

  Object answer = ask("UpdateAfterWinBoss", report(1, true, {1, 2, 3, 3, 99}));
  EXPECT_EQ(answer.getInt("current_node"), 2);
  EXPECT_EQ(answer.getInt("gold"), 50);
  // Two bosses at 10 each were added by the calls above; the win itself adds nothing to the
  // storage.
  EXPECT_EQ(answer.getInt("exp_storage"), 20);
  auto gains = answer.tryGetObjectArray("list_exp_gain");
  ASSERT_TRUE(gains);
  ASSERT_EQ(gains->size(), 3u);  // each owned monster once; 99 is not owned
  for (std::size_t i = 0; i < gains->size(); ++i) {
    const Object& g = (*gains)[i];
    EXPECT_EQ(g.getInt("id"), static_cast<int>(i + 1));
    EXPECT_EQ(g.tryGetLong("before_exp").valueOr(-1), i == 1 ? 5 : 0);
    EXPECT_EQ(g.getInt("exp_gain"), 40);
  }
  EXPECT_EQ(user("node"), 2);
  EXPECT_EQ(user("gold"), 1050);
  EXPECT_EQ(monster(2, "exp"), 45);
  // Monster 4 is owned but was not in the report, so it gains nothing.
  EXPECT_EQ(monster(4, "exp"), 0);

  // The same report again (the answer was lost): the first answer, nothing changes.
  Object repeated = ask("UpdateAfterWinBoss", report(1, true, {1, 2, 3, 3, 99}));
  // The whole object is compared, so before_exp of monster 2 must still be 5 although the table
  // now holds 45. An answer worked out anew would differ.
  EXPECT_EQ(repeated, answer);
  EXPECT_EQ(user("node"), 2);
  EXPECT_EQ(user("gold"), 1050);
  EXPECT_EQ(monster(2, "exp"), 45);
}

TEST_F(TrustedReportsTest, BattleEndings) {
  struct Case {
    const char* what;
    int frontier;
    int node;
    bool win;
    int current_node;
    int exp_gain;
    bool pays_gold;
  };
  // Node 1 pays 40 on a win and 40 / 4 = 10 on a defeat. On node 2, a full gain anywhere from 100
  // to 103 gives the 25 expected here. A win moves the frontier only if it was won on the frontier
  // and there is a next node.
  const Case cases[] = {
      {"defeat gives a quarter and no gold", 1, 1, false, 1, 10, false},
      {"win below the frontier keeps it", 3, 1, true, 3, 40, true},
      {"win of the last node stays there", 3, 3, true, 3, 12, true},
      {"defeat on node 2 rounds the quarter down", 2, 2, false, 2, 25, false},
  };
  for (const Case& c : cases) {
    // Undoes the previous case. Power matters too: node 3 alone costs 60, and a refused
    // CallUpdatePower would leave no open battle to report.
    setUser("node = " + std::to_string(c.frontier) + ", gold = 1000, power = 100");
    server.sql("UPDATE monsters SET exp = 0");
    ask("CallUpdatePower", nodeParam(c.node));
    Object answer = ask("UpdateAfterWinBoss", report(c.node, c.win, {1, 5}));
    EXPECT_EQ(answer.getInt("stts"), 1) << c.what;
    EXPECT_EQ(answer.getInt("current_node"), c.current_node) << c.what;
    EXPECT_EQ(user("node"), c.current_node) << c.what;
    auto gains = answer.tryGetObjectArray("list_exp_gain");
    ASSERT_TRUE(gains) << c.what;
    ASSERT_EQ(gains->size(), 2u) << c.what;
    // Gains follow the order of the reported list {1, 5}, so index 1 is monster 5, the one read
    // from the table below.
    EXPECT_EQ((*gains)[1].getInt("exp_gain"), c.exp_gain) << c.what;
    EXPECT_EQ(monster(5, "exp"), c.exp_gain) << c.what;
    EXPECT_EQ(answer.has("gold"), c.pays_gold) << c.what;
    EXPECT_EQ(answer.has("exp_storage"), c.pays_gold) << c.what;
    // The gold in the table must match the amount named in the answer, and stay at 1000 when none
    // is paid.
    EXPECT_EQ(user("gold"), 1000 + (c.pays_gold ? answer.getInt("gold") : 0)) << c.what;
  }
}

TEST_F(TrustedReportsTest, ReportWithoutAnOpenBattleChangesNothing) {
  Object answer = ask("UpdateAfterWinBoss", report(1, true, {1, 2}));
  EXPECT_EQ(answer.getInt("stts", -1), 0);
  EXPECT_EQ(answer.getInt("current_node", -1), 1);
  // The list is present even in a refusal, unlike gold.
  EXPECT_TRUE(answer.tryGetObjectArray("list_exp_gain"));
  EXPECT_FALSE(answer.has("gold"));
  EXPECT_EQ(user("node"), 1);
  EXPECT_EQ(user("gold"), 1000);
  EXPECT_EQ(monster(1, "exp"), 0);

  // A closed battle of another node is not repeated for this one.
  ask("CallUpdatePower", nodeParam(1));
  // This defeat closes the battle on node 1 and pays 10. The win claimed for node 2 next must
  // neither reuse that answer nor pay, so the total stays at 10.
  ask("UpdateAfterWinBoss", report(1, false, {1}));
  EXPECT_EQ(ask("UpdateAfterWinBoss", report(2, true, {1})).getInt("stts", -1), 0);
  EXPECT_EQ(monster(1, "exp"), 10);
}

TEST_F(RulesTest, UpgradeUserMonsterUsesTheServersOwnNumbers) {
  struct Case {
    const char* what;
    int id;
    int level;
    std::int64_t exp;
    std::int64_t gold;
    bool done;
    int level_after;
    std::int64_t exp_after;
    std::int64_t gold_after;
  };
  // The requirement is taken from both experience and gold. From level 1 it is 100, so 100 and 100
  // end at 0 and 0; from level 2 it is 200, so 250 and 300 end at 50 and 100; from level 14 it is
  // 1400, leaving 100 and 600. Level 15 is the last, so a monster there is refused however much it
  // has.
  const Case cases[] = {
      {"monster not owned", 99, 1, 500, 1000, false, 1, 500, 1000},
      {"next level would be 16", 1, 15, 100000, 100000, false, 15, 100000, 100000},
      {"experience short of the requirement", 1, 1, 99, 1000, false, 1, 99, 1000},
      {"gold short of the requirement", 1, 1, 100, 99, false, 1, 100, 99},
      {"exactly the requirement", 1, 1, 100, 100, true, 2, 0, 0},
      {"requirement written as text", 1, 2, 250, 300, true, 3, 50, 100},
      {"level 14 to 15", 1, 14, 1500, 2000, true, 15, 100, 600},
  };
  for (const Case& c : cases) {
    // Sets monster 1 even for the case with id 99, where the checks below show that asking for an
    // unowned monster leaves an owned one alone.
    server.sql("UPDATE monsters SET level = " + std::to_string(c.level) +
               ", exp = " + std::to_string(c.exp) + " WHERE monster_id = 1");
    setUser("gold = " + std::to_string(c.gold));
    Object request;
    // The client's view of its numbers is ignored.
    request.putInt("id", c.id).putLong("exp_storage", 1'000'000).putLong("exp", 1'000'000);
    Object answer = ask("UpgradeUserMonster", request);
    EXPECT_EQ(answer.getInt("stts", -1), c.done ? 1 : 0) << c.what;
    EXPECT_EQ(monster(1, "level"), c.id == 1 ? c.level_after : c.level) << c.what;
    EXPECT_EQ(monster(1, "exp"), c.id == 1 ? c.exp_after : c.exp) << c.what;
    EXPECT_EQ(user("gold"), c.gold_after) << c.what;
    if (c.done) {
      EXPECT_EQ(answer.tryGetLong("exp").valueOr(-1), c.exp_after) << c.what;
      EXPECT_EQ(answer.tryGetInt("level").valueOr(-1), c.level_after) << c.what;
      EXPECT_EQ(answer.tryGetInt("gold").valueOr(-1), c.gold_after) << c.what;
    } else {
      EXPECT_FALSE(answer.getString("error").empty()) << c.what;
    }
  }
}

TEST_F(RulesTest, TransmissionMovesAtMostTheStoredExperience) {
  struct Case {
    const char* what;
    int id;
    int exp;
    std::int64_t storage;
    bool done;
    std::int64_t storage_after;
    std::int64_t monster_exp_after;
  };
  // The amount moved is the smaller of request and storage: 8 asked with 5 stored moves 5 and
  // still counts as done. An empty storage, a negative amount or an unowned monster is refused,
  // and both totals keep their values.
  const Case cases[] = {
      {"part of the storage", 3, 4, 10, true, 6, 4},
      {"more than the storage", 3, 8, 5, true, 0, 5},
      {"empty storage", 3, 1, 0, false, 0, 0},
      {"negative amount", 3, -5, 10, false, 10, 0},
      {"monster not owned", 42, 3, 10, false, 10, 0},
  };
  for (const Case& c : cases) {
    setUser("exp_storage = " + std::to_string(c.storage));
    server.sql("UPDATE monsters SET exp = 0");
    Object request;
    request.putInt("exp", c.exp).putInt("id", c.id);
    Object answer = ask("TransmissionExpToMonster", request);
    EXPECT_EQ(answer.getInt("stts", -1), c.done ? 1 : 0) << c.what;
    EXPECT_EQ(user("exp_storage"), c.storage_after) << c.what;
    EXPECT_EQ(monster(3, "exp"), c.monster_exp_after) << c.what;
  }
}

TEST_F(RulesTest, UserConfigIsStoredWholeWithinItsSizeLimit) {
  Object config;
  config.putInt("mute", 1).putString("lang", "vi");
  EXPECT_EQ(ask("UpdateUserConfig", config).getInt("stts"), 1);
  // Refused as a whole and not cut to fit: the read-back below must still equal the first object,
  // lang included.
  Object big;
  big.putInt("mute", 0).putString("junk", std::string(5000, 'x'));
  EXPECT_EQ(ask("UpdateUserConfig", big).getInt("stts", -1), 0);

  // The stored config is read through a new login because it is sent as part of the profile in
  // LoginOk.
  TestClient again;
  ASSERT_TRUE(again.connect(server.port()));
  auto profile = findLoginOk(again.login("device-rules_Android"));
  ASSERT_TRUE(profile);
  auto stored = Object::fromJson(profile->getString("user_config"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, config);
}

TEST_F(RulesTest, ArenaAndEditorCommandsAnswerWithAClearError) {
  // Looking for the command inside the error makes sure the text names what was refused and is not
  // one fixed message.
  for (const char* cmd : {"SearchArena", "UpdateAfterArenaGame", "GetMoreTypeBoard",
                          "UpdateConfigNode", "UpdateConfigBoss", "UpdateConfigSkill"}) {
    Object answer = ask(cmd, Object());
    EXPECT_EQ(answer.getInt("stts", -1), 0) << cmd;
    EXPECT_NE(answer.getString("error").find(cmd), std::string::npos) << cmd;
  }
}

}  // namespace
}  // namespace qv::server::test
