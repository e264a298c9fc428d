// The battle simulator's runs: the same seed gives the same battle, scripted moves are played
// as given, and the log carries the report.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/SimContentFixture.h"
#include "tools/sim/SimBattle.h"

namespace {

class GameManagerSimTest : public simtest::SimContentTest {
 protected:
  void SetUp() override {
    // Node 4 is the only node in this content, so any other number is an unknown node.
    loadContent("qv-sim-",
                {.map = R"([{"node":4,"list_boss_id":"31,32","max_turn":30,"power_cost":5,
               "gift":"{\"exp_storage\":10,\"gold\":50}"}])",
                 .bosses = R"([{"id":31,"name":"A","hp":150,"damage":5,"skill_id":"1","branch":1},
              {"id":32,"name":"B","hp":150,"damage":5,"skill_id":"1","branch":2}])",
                 .skills = R"([{"skill_id":1,"detail":"x","config":"{\"turn\":3}"}])"});
  }
};

TEST_F(GameManagerSimTest, SameSeedSameBattleAndAReportAtTheEnd) {
  SimOptions o;
  o.node = 4;
  o.seed = 9;
  SimResult a = SimBattle::Run(o);
  // Both runs share one process, so state left behind by the first would show up as a difference
  // in the second log.
  SimResult b = SimBattle::Run(o);
  ASSERT_TRUE(a.finished) << a.log.dump(1).substr(0, 2000);
  EXPECT_EQ(a.log.dump(), b.log.dump());
  const auto& report = a.log["report"];
  EXPECT_EQ(report["node"], 4);
  EXPECT_EQ(report["turn"], a.turnsUsed);
  EXPECT_EQ(report["is_win"], a.win);
  // The log has one entry per move used, so this also shows that no move was refused on the way.
  EXPECT_EQ(a.log["moves"].size(), size_t(a.turnsUsed));
  o.seed = 10;
  // Only the first boards are compared, because they depend on the seed before any move is chosen.
  EXPECT_NE(SimBattle::Run(o).log["first_board"], a.log["first_board"]);
}

TEST_F(GameManagerSimTest, MissingContentIsAClearError) {
  std::string error;
  EXPECT_FALSE(SimBattle::LoadContent(dir / "nowhere", &error));
  EXPECT_NE(error.find("mapconfig"), std::string::npos);
  SimOptions o;
  o.node = 99;
  // An unknown node comes back as an error in the log of a normal result, so callers have to look
  // there.
  EXPECT_EQ(SimBattle::Run(o).log["error"], "there is no node 99");
}

TEST_F(GameManagerSimTest, ScriptedMoveTheBoardRefusesIsLogged) {
  SimOptions o;
  o.node = 4;
  o.moves = {{{0, 0}}};  // one tile is no link
  o.maxMoves = 2;
  SimResult r = SimBattle::Run(o);
  // Only the first entry is checked in detail; how many follow it is left open.
  ASSERT_GE(r.log["moves"].size(), 1u);
  const auto& first = r.log["moves"][0];
  EXPECT_EQ(first["link"], nlohmann::json::parse("[[0,0]]"));
  EXPECT_EQ(first.value("refused", false), true);
  // All 30 moves of the node are still there.
  EXPECT_EQ(first["turns_left"], 30) << "a refused link spends no move";
  EXPECT_EQ(first["tiles_eaten"], 0);
}

}  // namespace
