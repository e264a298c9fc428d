// Campaign reports checked by replaying their journal, against the real server on its port: the
// battles are played with the rules core (the longest-link bot) on the seed the server issued,
// and their journals go out in the reports as the game sends them.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "TestClient.h"
#include "TestServer.h"
#include "game/rules/Battle.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/Replay.h"
#include "protocol/BattleJournal.h"
#include "server/BattleVerifier.h"

namespace qv::server::test {
namespace {

namespace rules = qv::rules;
using nlohmann::json;
using proto::BattleJournal;
using proto::Object;

// Node 2: three bosses the longest-link bot beats in 25 moves, with a freeze, a wall and a
// mud skill; node 3: a boss nobody beats in 3 moves. Node 1 (the tutorial) is not played here.
const char* kMap = R"([
 {"node":1,"map_id":1,"list_boss_id":"1","max_turn":20,"power_cost":5,
  "gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","require":"","boss_key_id":1,
  "override_config":"{}"},
 {"node":2,"map_id":1,"list_boss_id":"1,2,3","max_turn":25,"power_cost":8,
  "gift":"{\"exp\":100,\"exp_storage\":7,\"gold\":200}","require":"","boss_key_id":3,
  "override_config":"{\"boss3\":{\"hp\":250}}"},
 {"node":3,"map_id":1,"list_boss_id":"3","max_turn":3,"power_cost":10,
  "gift":"{\"exp\":12,\"gold\":30}","require":"","boss_key_id":3,"override_config":"{}"}
])";
// Boss 3 has 5000 hp here. Node 2 overrides that to 250, which makes it beatable, while node 3
// keeps the full amount and so is lost in its 3 moves.
const char* kBosses = R"([
 {"id":1,"name":"Ember","hp":150,"skill_id":"1","damage":10,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":200,"skill_id":"4","damage":12,"diff":2,"branch":2},
 {"id":3,"name":"Mire","hp":5000,"skill_id":"2","damage":8,"diff":3,"branch":3}])";
// Six monsters exist but the party takes only 1 to 5, so monster 6 is a real record that did not
// fight.
const char* kMonsters = R"([
 {"id":1,"name":"A","hp":300,"skill_id":"","damage":10,"branch":1},
 {"id":2,"name":"B","hp":300,"skill_id":"","damage":10,"branch":2},
 {"id":3,"name":"C","hp":300,"skill_id":"","damage":10,"branch":3},
 {"id":4,"name":"D","hp":300,"skill_id":"","damage":10,"branch":4},
 {"id":5,"name":"E","hp":300,"skill_id":"","damage":10,"branch":5},
 {"id":6,"name":"F","hp":300,"skill_id":"","damage":10,"branch":6}])";
// Boss 1 uses the freeze, boss 2 the wall (id 4) and boss 3 the mud (id 2), so a replay of node 2
// passes through all three kinds.
const char* kSkills = R"([
 {"skill_id":1,"detail":"freeze","config":"{\"turn\":3,\"damage\":5}"},
 {"skill_id":2,"detail":"mud","config":"{\"turn\":2,\"damage\":5}"},
 {"skill_id":4,"detail":"wall","config":"{\"turn\":3,\"damage\":5,\"turn_remain\":2}"}])";

constexpr const char* kPlayer = "device-verify_Android";
// This name goes into the server's list of editors, which lets its login change config records;
// the player's name is not in it.
constexpr const char* kEditor = "device-verify-editor_Android";

// Monsters and skills are the same for every test. The map and bosses are parameters so that a
// test can build a second set with an edited boss.
rules::Records recordsOf(const char* map, const char* bosses) {
  return rules::Records::fromJson(json::parse(map), json::parse(bosses), json::parse(kMonsters),
                                  json::parse(kSkills));
}

// A battle played to its end by the longest-link bot, as a client would play it.
struct Played {
  // The links in the order they were played, which is all a replay needs besides the records and
  // the setup.
  std::vector<rules::Link> journal;
  rules::BattleResult result;
  // One entry for each move that raised the number of kills. If the entries were 4, 9 and 15, the
  // first 9 links would kill two bosses and the first 8 only one.
  std::vector<std::size_t> deaths;  // the journal's length at each boss's death
};

// Starts a battle on the given records and seed, then feeds the bot's longest link back into it
// until the battle is over. Node, seed and party have to match what the server stored for the open
// battle, or its replay of this journal would part from the one played here.
Played play(const rules::Records& records, int node, std::uint64_t seed) {
  rules::BattleSetup setup;
  setup.node = node;
  setup.seed = seed;
  for (int id = 1; id <= 5; ++id)
    setup.party.push_back({id, 1});
  Played out;
  rules::Result<rules::Battle> battle = rules::Battle::start(records, setup);
  EXPECT_TRUE(battle) << battle.refusal().message;
  // EXPECT_TRUE only records the failure and goes on, so the function has to leave by itself
  // before it uses a battle that did not start.
  if (!battle) return out;
  while (!battle->over()) {
    // Taken before the move, so that the comparison after it shows whether this very move killed a
    // boss.
    const std::int32_t killed = battle->result().bossesKilled;
    auto move = battle->apply(rules::LinkFinder::longest(battle->board()));
    EXPECT_TRUE(move) << move.refusal().message;
    if (!move) break;
    if (battle->result().bossesKilled > killed) out.deaths.push_back(battle->journal().size());
  }
  out.journal = battle->journal();
  out.result = battle->result();
  return out;
}

// n must not exceed the length of the journal. The callers pass values from deaths, which are
// lengths the journal had during play.
std::vector<rules::Link> firstMoves(const Played& p, std::size_t n) {
  return {p.journal.begin(), p.journal.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The parameters are taken by value, so the caller's object keeps its content and only the
// returned copy carries the journal.
Object withJournal(Object params, const std::vector<rules::Link>& journal) {
  BattleJournal::put(params, BattleVerifier::toWire(journal));
  return params;
}

Object nodeParam(int node) {
  Object o;
  o.putInt("node", node);
  return o;
}

// The end-of-battle report as the game sends it.
Object endReport(int node, const Played& p) {
  Object o;
  o.putInt("node", node)
      .putInt("turn", p.result.turnsUsed)
      .putInt("total_remove", p.result.totalRemoved)
      .putIntArray("listMonsters", {1, 2, 3, 4, 5})
      .putBool("is_win", p.result.status == rules::BattleStatus::Won);
  return withJournal(o, p.journal);
}

// Starts a server on the small campaign above with one player logged in. Tests go through open(),
// which yields the issued seed, then play() with that seed, then a report sent by ask(), and
// compare wallet() before and after. The trust flag is a constructor parameter so that a derived
// fixture can run the same setup with the other setting.
class VerifiedReportTest : public ::testing::Test {
 protected:
  explicit VerifiedReportTest(bool trust = false)
      : server([trust](ServerSettings& s) {
          s.trustUnverifiedReports = trust;
          s.editors = {kEditor};
        }) {}

  void SetUp() override {
    // The content has to be in place before the start, because the server imports it then.
    server.files().write("configs/mapconfig", kMap);
    server.files().write("configs/bossconfig", kBosses);
    server.files().write("configs/monsterconfig", kMonsters);
    server.files().write("configs/skillconfig", kSkills);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.connect(server.port()));
    ASSERT_TRUE(findLoginOk(client.login(kPlayer)));
    // The login comes first, so that there is a user row to change. With node at 3, the tests can
    // play nodes 2 and 3, and refusals are expected to report 3 as the current node.
    server.sql("UPDATE users SET node = 3");
  }

  // A missing answer fails the test but still gives an empty object, so the caller can go on. That
  // is why callers read "stts" with -1 as the default: it tells no answer from a refusal, which is
  // 0.
  Object ask(const std::string& cmd, const Object& params) {
    std::string error;
    auto answer = client.request(cmd, params, &error);
    EXPECT_TRUE(answer) << cmd << ": " << error;
    return answer.value_or(Object());
  }
  // Opens a battle of the node with full power and gives the seed the server issued.
  std::uint64_t open(int node) {
    // Power is refilled before each battle, so the cost of 8 or 10 cannot stop a test that opens
    // many.
    server.sql("UPDATE users SET power = 100");
    Object answer = ask("CallUpdatePower", nodeParam(node));
    EXPECT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
    EXPECT_TRUE(answer.tryGetLong(BattleJournal::kBattleSeed));
    // The seed travels as a signed 64-bit number. The cast gives back the same bits, so a seed in
    // the upper half of the range, which arrives negative, is restored.
    return static_cast<std::uint64_t>(answer.getLong(BattleJournal::kBattleSeed));
  }

  // What a battle can pay, as the store holds it.
  struct Wallet {
    std::int64_t gold, storage, node, monsterExp;
    // Compares all four amounts, so one check is enough to show that a refused report paid
    // nothing.
    bool operator==(const Wallet&) const = default;
  };
  Wallet wallet() {
    // The queries name no user: they suit a store with a single player, and the sum of monster exp
    // would mix several.
    return {server.sqlInt("SELECT gold FROM users"), server.sqlInt("SELECT exp_storage FROM users"),
            server.sqlInt("SELECT node FROM users"),
            server.sqlInt("SELECT SUM(exp) FROM monsters")};
  }

  TestServer server;
  TestClient client;
  // Built from the same text that SetUp() writes into the content, so the battles played here and
  // the server's replays follow the same rules.
  const rules::Records records = recordsOf(kMap, kBosses);
};

// Opens four battles in a row without finishing any, then looks at what the store kept of the last
// one.
TEST_F(VerifiedReportTest, EachBattleGetsAFreshSeedKeptWithWhatItsReplayNeeds) {
  std::set<std::uint64_t> seeds;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t seed = open(2);
    seeds.insert(seed);
    // SQLite integers are signed, so the stored value needs the same cast as the one in the
    // answer.
    EXPECT_EQ(static_cast<std::uint64_t>(server.sqlInt("SELECT seed FROM open_battles")), seed);
  }
  EXPECT_EQ(seeds.size(), 4u);
  // Each new battle takes the place of the unfinished one, so four openings leave a single row.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM open_battles"), 1);
  EXPECT_EQ(server.sqlInt("SELECT node FROM open_battles"), 2);
  // The party is stored with the battle as pairs, the same five that play() uses: monsters 1 to 5,
  // each with 1.
  EXPECT_EQ(server.sqlText("SELECT party FROM open_battles"), "[[1,1],[2,1],[3,1],[4,1],[5,1]]");
  // The battle refers by key to a stored copy of the records, and exactly one such copy matches.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM battle_records b JOIN open_battles o "
                          "ON o.records_key = b.key"),
            1);
  EXPECT_EQ(server.sqlInt("PRAGMA user_version"), 3);
}

// Follows one won battle through its three death reports, its end report and a repeat of the end
// report, and checks the amounts in the answers and in the store.
TEST_F(VerifiedReportTest, AnHonestBattleIsPaidExactlyWhatItsReplayEarnedAndOnce) {
  const std::uint64_t seed = open(2);
  const Played p = play(records, 2, seed);
  ASSERT_EQ(p.result.status, rules::BattleStatus::Won);
  // The loop below needs one journal length for each of the three bosses, so that each report adds
  // exactly one kill.
  ASSERT_EQ(p.deaths.size(), 3u);
  const Wallet before = wallet();

  // Each boss's death with the journal up to the move that killed it.
  for (std::size_t k = 0; k < p.deaths.size(); ++k) {
    Object death = withJournal(nodeParam(2), firstMoves(p, p.deaths[k]));
    Object answer = ask("UpdateAfterBossDie", death);
    EXPECT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
    // Node 2 pays 7 for each boss, so the balance stands at 7, 14 and 21 above the start after the
    // three reports.
    EXPECT_EQ(answer.getLong("exp_storage"), before.storage + 7 * std::int64_t(k + 1));
  }
  Object answer = ask("UpdateAfterWinBoss", endReport(2, p));
  ASSERT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
  EXPECT_EQ(answer.getInt("gold"), p.result.gold);
  EXPECT_EQ(p.result.gold, 200);
  // Here exp_storage is the total of this battle, 3 times 7 or 21, whereas the answers to the
  // death reports gave the balance of the store.
  EXPECT_EQ(answer.getInt("exp_storage"), p.result.expStorage);
  EXPECT_EQ(p.result.expStorage, 21);
  EXPECT_EQ(answer.getObjectArray("list_exp_gain").size(), 5u);
  for (const Object& gain : answer.getObjectArray("list_exp_gain"))
    EXPECT_EQ(gain.getInt("exp_gain"), 100);
  const Wallet after = wallet();
  EXPECT_EQ(after.gold, before.gold + 200);
  // The 21 were already paid boss by boss. The end report must not add them a second time, or the
  // balance would have grown by 42.
  EXPECT_EQ(after.storage, before.storage + 21);
  // Each of the five monsters gains the full 100 of node 2, which makes 500 together.
  EXPECT_EQ(after.monsterExp, before.monsterExp + 500);
  // The paid battle is closed, so the repeat below cannot be answered by paying an open one.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM open_battles"), 0);

  // The same report again (its answer was lost): the first answer, nothing more.
  EXPECT_EQ(ask("UpdateAfterWinBoss", endReport(2, p)), answer);
  // Unchanged amounts show that the repeat was answered without a second payment.
  EXPECT_EQ(wallet(), after);
}

// Skips the reports of the first and third boss. However much the single report pays on the way,
// the end report has to bring the storage to the full 21.
TEST_F(VerifiedReportTest, BossDeathsWhoseReportsWereLostArePaidWithTheEnd) {
  const Played p = play(records, 2, open(2));
  ASSERT_EQ(p.result.status, rules::BattleStatus::Won);
  const Wallet before = wallet();
  // Only the second boss's death is reported on the way.
  Object second = withJournal(nodeParam(2), firstMoves(p, p.deaths[1]));
  EXPECT_EQ(ask("UpdateAfterBossDie", second).getInt("stts", -1), 1);
  // The whole journal is in the end report, so its replay finds all three kills, including those
  // never reported.
  Object answer = ask("UpdateAfterWinBoss", endReport(2, p));
  ASSERT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
  EXPECT_EQ(answer.getInt("exp_storage"), 21);
  EXPECT_EQ(wallet().storage, before.storage + 21);
}

// Sends three bad death reports and then a good one for the same battle, so it also shows that a
// refusal does not use the battle up.
TEST_F(VerifiedReportTest, ABossDeathIsPaidOnlyWhenTheJournalSoFarKillsThatBoss) {
  const Played p = play(records, 2, open(2));
  ASSERT_GE(p.deaths.size(), 2u);
  const Wallet before = wallet();
  struct Case {
    const char* what;
    std::function<Object()> report;
    const char* reason;
  };
  const Case cases[] = {
      {"one move short of the kill",
       [&] { return withJournal(nodeParam(2), firstMoves(p, p.deaths[0] - 1)); },
       "kills 0 bosses, not boss 1"},
      {"no journal", [&] { return nodeParam(2); }, "no journal"},
      {"a move that does not play",
       [&] {
         auto journal = firstMoves(p, p.deaths[0]);
         // The cells of this link lie two apart, so they do not touch and the rules refuse the
         // move. It is the first in the journal, and the reason counts moves from 1.
         journal[0] = {{0, 0}, {2, 0}, {4, 0}};
         return withJournal(nodeParam(2), journal);
       },
       "move 1: "},
  };
  for (const Case& c : cases) {
    // The report is built only now, from the one battle that all the cases share.
    Object answer = ask("UpdateAfterBossDie", c.report());
    EXPECT_EQ(answer.getInt("stts", -1), 0) << c.what;
    EXPECT_NE(answer.getString("error").find(c.reason), std::string::npos)
        << c.what << ": " << answer.getString("error");
    EXPECT_EQ(wallet(), before) << c.what;
  }
  // Boss 1 paid, then boss 2 asks for the journal that kills two.
  EXPECT_EQ(ask("UpdateAfterBossDie", withJournal(nodeParam(2), firstMoves(p, p.deaths[0])))
                .getInt("stts", -1),
            1);
  // The same journal again: boss 1 is already paid, so the report now stands for boss 2, and one
  // kill is not enough for it.
  Object early = ask("UpdateAfterBossDie", withJournal(nodeParam(2), firstMoves(p, p.deaths[0])));
  EXPECT_NE(early.getString("error").find("kills 1 boss, not boss 2"), std::string::npos)
      << early.getString("error");
  // Of all these reports only one was accepted, so the storage has grown by 7 and no more.
  EXPECT_EQ(wallet().storage, before.storage + 7);
}

// Each case changes an honest report in one respect and names a part of the reason expected back.
// The forging functions take the seed, because the battle is opened only when the case runs.
TEST_F(VerifiedReportTest, ForgedReportsAreRefusedWithAReasonAndNothingIsPaid) {
  struct Case {
    const char* what;
    int node;
    std::function<Object(std::uint64_t seed)> forge;
    const char* reason;
  };
  // A complete bot game on node 2 for the seed of the case, used as the honest starting point.
  auto won = [&](std::uint64_t seed) { return play(records, 2, seed); };
  const Case cases[] = {
      {"the journal stops before the last boss dies", 2,
       [&](std::uint64_t seed) {
         Played p = won(seed);
         // The last move is the one that kills the last boss, so without it the replay stops in a
         // battle that is still going on.
         p.journal.pop_back();
         return endReport(2, p);
       },
       "ends before the battle does"},
      {"a journal played on another seed", 2,
       [&](std::uint64_t seed) { return endReport(2, won(seed + 1)); }, "move "},
      {"a journal longer than the move limit", 2,
       [&](std::uint64_t seed) {
         Played p = won(seed);
         // Node 2 allows 25 moves and has 3 bosses, and the limit is 2 * 25 + 3 = 53. The journal
         // is filled up to 54 with copies of its first link, and the reason has to name the limit,
         // not a link that fails to play.
         p.journal.resize(2 * 25 + 3 + 1, p.journal.front());
         return endReport(2, p);
       },
       "more than the battle can take (53)"},
      {"no journal", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         // The rest of the report stays as it was, so this is a win claimed without any proof.
         o.remove(BattleJournal::kJournal);
         return o;
       },
       "no journal"},
      {"a win claimed for a lost battle", 3,
       [&](std::uint64_t seed) {
         Played p = play(records, 3, seed);
         EXPECT_EQ(p.result.status, rules::BattleStatus::Lost);
         Object o = endReport(3, p);
         // The journal itself is honest and replays to its end. Only the claimed outcome is
         // changed, so the refusal has to come from comparing it with the replay.
         o.putBool("is_win", true);
         return o;
       },
       "the report says win, the replay ends in a defeat (out_of_moves)"},
      {"more moves used than played", 2,
       [&](std::uint64_t seed) {
         Played p = won(seed);
         Object o = endReport(2, p);
         // One move more than the replay uses: even the smallest difference has to be noticed.
         o.putInt("turn", p.result.turnsUsed + 1);
         return o;
       },
       "moves used"},
      {"more tiles removed than played", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         o.putInt("total_remove", 5000);
         return o;
       },
       "tiles removed"},
      {"a monster that did not fight", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         // Monster 6 takes the place of 5. It exists in the records, so only the party stored with
         // the battle can show that it did not fight.
         o.putIntArray("listMonsters", {1, 2, 3, 4, 6});
         return o;
       },
       "monster 6"},
      {"a cell beyond the board", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         std::vector<Object> links = o.getObjectArray(BattleJournal::kJournal);
         // Only the last of the three cells is beyond the board, and the reason has to name that
         // one.
         links[0].putIntArray(BattleJournal::kCells, {0, 1, 72});
         o.putObjectArray(BattleJournal::kJournal, links);
         return o;
       },
       "cell 72"},
      {"a link longer than any drag", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         std::vector<Object> links = o.getObjectArray(BattleJournal::kJournal);
         // The same cell 513 times. The reason has to give the number of cells, not the
         // repetition, so the length is judged first.
         links[0].putIntArray(BattleJournal::kCells, std::vector<std::int32_t>(513, 1));
         o.putObjectArray(BattleJournal::kJournal, links);
         return o;
       },
       "513 cells"},
      {"a journal that is not a list of links", 2,
       [&](std::uint64_t seed) {
         Object o = endReport(2, won(seed));
         // A string under the journal's key, so the value has the wrong type and there is nothing
         // to replay.
         o.putString(BattleJournal::kJournal, "trust me");
         return o;
       },
       "array of objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t seed = open(c.node);
    // Taken anew for each case, because the honest report at the end of the previous case was
    // paid.
    const Wallet before = wallet();
    Object answer = ask("UpdateAfterWinBoss", c.forge(seed));
    EXPECT_EQ(answer.getInt("stts", -1), 0);
    EXPECT_NE(answer.getString("error").find(c.reason), std::string::npos)
        << answer.getString("error");
    EXPECT_EQ(answer.getInt("current_node", -1), 3);  // the popup still finds what it reads
    EXPECT_TRUE(answer.getObjectArray("list_exp_gain").empty());
    // The field must be absent, not 0: a refused report carries no reward at all.
    EXPECT_FALSE(answer.has("gold"));
    EXPECT_EQ(wallet(), before);
    // The battle stays open: the honest report of the same battle is still paid.
    const Played honest = play(records, c.node, seed);
    // For the case on node 3 the honest report is a defeat. It is accepted with 1 as well, so the
    // check holds for both nodes.
    Object paid = ask("UpdateAfterWinBoss", endReport(c.node, honest));
    EXPECT_EQ(paid.getInt("stts", -1), 1) << paid.getString("error");
  }
}

// Plays node 3, whose boss outlasts the 3 moves, and checks that an honest defeat is accepted and
// pays only a share of the monster exp.
TEST_F(VerifiedReportTest, ADefeatIsPaidAsADefeat) {
  const Played p = play(records, 3, open(3));
  ASSERT_EQ(p.result.status, rules::BattleStatus::Lost);
  const Wallet before = wallet();
  Object answer = ask("UpdateAfterWinBoss", endReport(3, p));
  ASSERT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
  EXPECT_FALSE(answer.has("gold"));
  for (const Object& gain : answer.getObjectArray("list_exp_gain"))
    EXPECT_EQ(gain.getInt("exp_gain"), 3);  // a quarter of 12
  const Wallet after = wallet();
  EXPECT_EQ(after.gold, before.gold);
  // A defeat must not move the player on to another node.
  EXPECT_EQ(after.node, before.node);
  // 12 / 4 = 3 for each monster, and five monsters make 15.
  EXPECT_EQ(after.monsterExp, before.monsterExp + 15);
}

// An editor changes a boss while the player's battle is open. The report must be judged by the
// records the battle started with, and the next battle by the new ones.
TEST_F(VerifiedReportTest, ABattleStartedBeforeARecordsEditReplaysOnItsOwnRecords) {
  // The editor has a connection and an account of its own, so the player's session stays as it is
  // during the edit.
  TestClient editor;
  ASSERT_TRUE(editor.connect(server.port()));
  ASSERT_TRUE(findLoginOk(editor.login(kEditor)));
  const std::uint64_t seed = open(2);
  const Played p = play(records, 2, seed);
  ASSERT_EQ(p.result.status, rules::BattleStatus::Won);

  // Mid-battle, boss 1 becomes far stronger.
  const char* kStrongBosses = R"([
 {"id":1,"name":"Ember","hp":6000,"skill_id":"1","damage":10,"diff":1,"branch":1},
 {"id":2,"name":"Frost","hp":200,"skill_id":"4","damage":12,"diff":2,"branch":2},
 {"id":3,"name":"Mire","hp":5000,"skill_id":"2","damage":8,"diff":3,"branch":3}])";
  Object save;
  save.putInt("id", 1).putString("name", "Ember").putString("skill_id", "1").putInt("branch", 1);
  // Everything sent equals the boss's present record except hp, which goes from 150 to 6000.
  save.putInt("diff", 1).putInt("hp", 6000).putFloat("damage", 10.0f);
  std::string error;
  auto saved = editor.request("UpdateConfigBoss", save, &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_EQ(saved->getInt("stts", -1), 1) << saved->getString("error");
  // A local copy of the records after the edit. It has to agree with what the editor saved, since
  // the second battle is played on it.
  const rules::Records edited = recordsOf(kMap, kStrongBosses);
  // Replays the old journal on the new records, with the party and seed of the open battle, to see
  // what the server would find if it used the edited boss.
  auto onNew = rules::replayJournal(
      edited,
      BattleVerifier::setupOf(OpenBattleRow{2, seed, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}}),
      p.journal);
  // Either the replay is refused or it does not end in a win. If it still won, the payment below
  // would prove nothing about which records were used.
  ASSERT_TRUE(!onNew || onNew->result.status != rules::BattleStatus::Won)
      << "the edit must change this battle's outcome for the test to show anything";

  Object answer = ask("UpdateAfterWinBoss", endReport(2, p));
  EXPECT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
  EXPECT_EQ(answer.getInt("gold"), 200);

  // The next battle is played on the new records; the old snapshot is no longer kept.
  const std::uint64_t next = open(2);
  // One copy is left: the new battle has stored its own, and the copy of the finished battle is
  // gone.
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM battle_records"), 1);
  // Played on the edited records, so the journal fits only if the server replays it on them as
  // well.
  const Played later = play(edited, 2, next);
  Object laterAnswer = ask("UpdateAfterWinBoss", endReport(2, later));
  EXPECT_EQ(laterAnswer.getInt("stts", -1), 1) << laterAnswer.getString("error");
  // The bot may win or lose against the stronger boss. Gold must be in the answer exactly when it
  // wins, so the test holds either way.
  EXPECT_EQ(laterAnswer.has("gold"), later.result.status == rules::BattleStatus::Won);
}

// With trust_unverified_reports on, a report without a journal is paid as it claims; one with a
// journal is still replayed.
class TrustedServerTest : public VerifiedReportTest {
 protected:
  // Passes true for the trust flag; the content, the login and the helpers stay those of the base
  // fixture.
  TrustedServerTest() : VerifiedReportTest(true) {}
};

TEST_F(TrustedServerTest, OldClientsArePaidAsTheyClaimButJournalsAreStillChecked) {
  const std::uint64_t seed = open(2);
  Played p = play(records, 2, seed);
  // Shortens only the journal. The result in p still says a win with its full totals, which is
  // what both reports below claim.
  p.journal.pop_back();
  Object forged = ask("UpdateAfterWinBoss", endReport(2, p));
  EXPECT_EQ(forged.getInt("stts", -1), 0);
  EXPECT_NE(forged.getString("error").find("ends before the battle does"), std::string::npos);

  // The same claims as the refused report. With the journal removed there is nothing to replay, so
  // this server takes them as they stand.
  Object old = endReport(2, p);
  old.remove(BattleJournal::kJournal);
  Object answer = ask("UpdateAfterWinBoss", old);
  EXPECT_EQ(answer.getInt("stts", -1), 1) << answer.getString("error");
  // The full 200 of node 2, which also shows that the refusal before it left the battle open.
  EXPECT_EQ(answer.getInt("gold"), 200);
}

}  // namespace
}  // namespace qv::server::test
