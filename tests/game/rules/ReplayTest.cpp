// Replaying a journal, the replay file and finding where a replay first differs.
#include "game/rules/Replay.h"

#include <gtest/gtest.h>

#include "RulesFixture.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/StateHash.h"

namespace rulestest {
namespace {

// A battle of node 20 played by the longest-link bot for up to `moves` moves.
rules::Battle played(const rules::Records& records, int moves, uint64_t seed = 4) {
  rules::BattleSetup setup = SetupOf(20, seed);
  auto battle = rules::Battle::start(records, setup);
  EXPECT_TRUE(battle);
  for (int i = 0; i < moves && !battle->over(); ++i)
    EXPECT_TRUE(battle->apply(rules::LinkFinder::longest(battle->board())));
  return std::move(battle).value();
}

TEST(ReplayTest, AJournalReplaysToTheSameHashesAndResult) {
  const rules::Records records = TestRecords();
  const rules::Battle battle = played(records, 12);
  auto replay = rules::replayJournal(records, battle.setup(), battle.journal());
  ASSERT_TRUE(replay) << replay.refusal().message;
  EXPECT_EQ(replay->startHash, battle.startHash());
  EXPECT_EQ(replay->moveHashes, battle.moveHashes());
  EXPECT_EQ(replay->result.turnsUsed, battle.result().turnsUsed);
  EXPECT_EQ(replay->result.totalRemoved, battle.result().totalRemoved);
  // Another seed is another battle: the same links do not fit it.
  rules::BattleSetup other = battle.setup();
  other.seed = 5;
  auto wrong = rules::replayJournal(records, other, battle.journal());
  if (wrong) {
    EXPECT_NE(wrong->moveHashes, battle.moveHashes());
  }
}

TEST(ReplayTest, ARefusedMoveInAJournalSaysWhichMove) {
  const rules::Records records = TestRecords();
  const rules::Battle battle = played(records, 3);
  std::vector<rules::Link> journal = battle.journal();
  journal.push_back(LinkOf({{0, 0}, {5, 5}}));
  auto replay = rules::replayJournal(records, battle.setup(), journal);
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.refusal().message.rfind("move 4: ", 0), 0u) << replay.refusal().message;
}

TEST(ReplayTest, TheFileKeepsEverythingItNeedsAndReadsBack) {
  const rules::Records records = TestRecords();
  rules::Battle battle = played(records, 6);
  rules::ReplayFile file = rules::ReplayFile::of(battle, rules::recordsHash(records));
  file.client = "0.1.0";
  const json j = file.toJson();
  EXPECT_EQ(j["seed"], "4") << "64-bit seeds are written as text";
  auto back = rules::ReplayFile::fromJson(json::parse(j.dump()));
  ASSERT_TRUE(back) << back.refusal().message;
  EXPECT_EQ(back->toJson(), j);
  // With a first board and scripted colours too.
  rules::BattleSetup setup = SetupOf(10, 9);
  setup.firstBoard = BoardOf(Picture({{"0_0", "1m"}, {"4_5", "."}}),
                             json::parse(R"([{"cell": [2, 2], "side": 3, "turns": 4}])"));
  setup.scriptedColours = {1, 2, 3};
  auto scripted = rules::Battle::start(records, setup);
  ASSERT_TRUE(scripted);
  const json s = rules::ReplayFile::of(*scripted, 1).toJson();
  auto sBack = rules::ReplayFile::fromJson(s);
  ASSERT_TRUE(sBack) << sBack.refusal().message;
  EXPECT_EQ(sBack->toJson(), s);
  EXPECT_TRUE(rules::checkReplay(records, *sBack).refusal.has_value() == false);
  // Broken files are refused with a message, never a crash.
  const char* broken[] = {"[]",
                          R"({"format": 2})",
                          R"({"format": 1, "node": 1, "seed": "x"})",
                          R"({"format": 1, "node": 1, "seed": "1", "records_hash": "00"})",
                          R"({"format": 1, "node": 1, "seed": "1",
                              "records_hash": "0000000000000000", "party": [{"id": 1}]})",
                          R"({"format": 1, "node": 1, "seed": 1, "records_hash": "0000000000000000",
                              "party": [], "moves": [[[0]]]})"};
  for (const char* text : broken) {
    auto r = rules::ReplayFile::fromJson(json::parse(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.refusal().code, rules::RefusalCode::BadFile);
  }
}

TEST(ReplayTest, CheckFindsTheFirstMoveThatDiffers) {
  const rules::Records records = TestRecords();
  rules::Battle battle = played(records, 8);
  rules::ReplayFile file = rules::ReplayFile::of(battle, rules::recordsHash(records));
  rules::ReplayCheck ok = rules::checkReplay(records, file);
  EXPECT_TRUE(ok.ok);
  EXPECT_TRUE(ok.recordsMatch);
  EXPECT_EQ(ok.movesChecked, 8);
  EXPECT_TRUE(ok.resultMatches);

  rules::ReplayFile tampered = file;
  tampered.moveHashes[4] ^= 1;
  rules::ReplayCheck bad = rules::checkReplay(records, tampered);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.move, 5);
  EXPECT_EQ(bad.expected, tampered.moveHashes[4]);
  EXPECT_EQ(bad.actual, file.moveHashes[4]);
  EXPECT_EQ(bad.board.size(), 6u * 18u) << "six rows of nine cells for people";

  // Records that differ from the ones the battle was played with show too.
  rules::Records changed = records;
  changed.monsters[0].Damage = 11;
  rules::ReplayCheck other = rules::checkReplay(changed, file);
  EXPECT_FALSE(other.recordsMatch);
  EXPECT_FALSE(other.ok);
  EXPECT_NE(rules::recordsHash(changed), rules::recordsHash(records));
}

TEST(ReplayTest, RecordsHashIgnoresJsonFormOnly) {
  const json node = {{"node", 3}, {"list_boss_id", "40"}, {"max_turn", 20}};
  const json same = {{"max_turn", "20"}, {"node", 3}, {"list_boss_id", "40"}};
  const rules::Records a =
      rules::Records::fromJson(json::array({node}), json::array(), json::array(), json::array());
  const rules::Records b =
      rules::Records::fromJson(json::array({same}), json::array(), json::array(), json::array());
  EXPECT_EQ(rules::recordsHash(a), rules::recordsHash(b));
  const rules::Records c = rules::Records::fromJson(
      json::array({{{"node", 3}, {"list_boss_id", "40"}, {"max_turn", 21}}}), json::array(),
      json::array(), json::array());
  EXPECT_NE(rules::recordsHash(a), rules::recordsHash(c));
}

}  // namespace
}  // namespace rulestest
