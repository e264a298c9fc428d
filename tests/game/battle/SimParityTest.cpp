// The simulator's two modes play the same battles: the rules core alone, and the real battle
// manager on the virtual clock showing what the core decided. For the same seeds and links
// they give the same boards, figures, results and state hashes after every move, on nodes
// whose bosses use every hindrance. (The animated battles take about two seconds of wall time
// together: each plays tens of moves through the frame loop.)
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/battle/SimContentFixture.h"
#include "tools/sim/SimBattle.h"
#include "tools/sim/SimScenario.h"

namespace {

using nlohmann::json;

// Both modes read the same two nodes from this content, so a difference between the results comes
// from the mode and not from the data. Node 6 also carries an override for a boss, which both
// modes must apply alike.
class SimParityTest : public simtest::SimContentTest {
 protected:
  void SetUp() override {
    // The gift, override and skill configs are JSON texts inside JSON, hence the escaped quotes.
    // The skills' turn of 2 is short against battles of 30 and 24 turns, which leaves time for the
    // hindrances to appear.
    loadContent(
        "qv-parity-",
        {.map = R"([{"node":4,"list_boss_id":"31,32,33","max_turn":30,"power_cost":5,
                     "gift":"{\"exp_storage\":10,\"gold\":50}"},
                    {"node":6,"list_boss_id":"34,35","max_turn":24,"power_cost":5,
                     "gift":"{\"exp_storage\":5}",
                     "override_config":"{\"boss2\":{\"hp\":900,\"damage\":30}}"}])",
         .bosses = R"([{"id":31,"name":"Mud","hp":500,"damage":8,"skill_id":"2_1","branch":1},
                       {"id":32,"name":"Heal","hp":600,"damage":9,"skill_id":"10000","branch":2},
                       {"id":33,"name":"Wall","hp":700,"damage":10,"skill_id":"4","branch":3},
                       {"id":34,"name":"Ice","hp":650,"damage":11,"skill_id":"1","branch":4},
                       {"id":35,"name":"Blast","hp":800,"damage":12,"skill_id":"3","branch":5}])",
         .skills = R"([{"skill_id":1,"config":"{\"turn\":2,\"percent\":90}"},
                       {"skill_id":2,"config":"{\"turn\":2,\"percent\":90,\"damage\":5}"},
                       {"skill_id":3,"config":"{\"turn\":2,\"damage\":40}"},
                       {"skill_id":4,"config":"{\"turn\":2,\"percent\":90,\"turn_remain\":3}"},
                       {"skill_id":10000,"config":"{\"turn\":2}"}])"});
  }
  static void expectSame(const SimResult& core, const SimResult& animated, const std::string& tag) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(animated.log["board_mismatches"], 0) << "the board never left the core's";
    EXPECT_EQ(core.hashes, animated.hashes) << "state hashes at the start and after every move";
    EXPECT_EQ(core.journal, animated.journal);
    EXPECT_EQ(core.log["first_board"], animated.log["first_board"]);
    EXPECT_EQ(core.log["result"], animated.log["result"]);
    EXPECT_EQ(core.log["report"], animated.log["report"]);
    const json& a = core.log["moves"];
    const json& b = animated.log["moves"];
    // The loop below indexes both lists by the core's length, so a length mismatch must stop here.
    // It leaves only this helper; the caller goes on to the next battle.
    ASSERT_EQ(a.size(), b.size());
    // The hashes only tell that a move differs; going key by key names the field and the move,
    // counted from 1.
    for (size_t i = 0; i < a.size(); ++i)
      for (const char* key : {"link", "damage", "tiles_eaten", "boss_index", "boss_hp",
                              "turns_left", "player_hp", "board", "walls", "hash"})
        EXPECT_EQ(a[i][key], b[i][key]) << "move " << i + 1 << " " << key;
  }
};

TEST_F(SimParityTest, SameSeedsGiveTheSameBattleInBothModes) {
  // Every hindrance comes up on the way.
  std::map<std::string, int> seen;
  int moves = 0;
  for (int node : {4, 6})
    for (uint64_t seed = 1; seed <= 3; ++seed)
      for (const char* bot : {"longest", "random"}) {
        // Fresh options for each of the 2 x 3 x 2 = 12 battles; between the two runs only the
        // animated flag changes.
        SimOptions o;
        o.node = node;
        o.seed = seed;
        o.bot = bot;
        o.partyLevel = 3;
        o.animated = false;
        o.logEvents = true;
        const SimResult core = SimBattle::Run(o);
        o.animated = true;
        const SimResult animated = SimBattle::Run(o);
        ASSERT_TRUE(core.finished);
        // Events are counted from the core's run alone; a move without an events key adds nothing.
        for (const json& m : core.log["moves"])
          for (const json& e : m.value("events", json::array()))
            ++seen[e["type"]];
        expectSame(core, animated,
                   "node " + std::to_string(node) + " seed " + std::to_string(seed) + " " + bot);
        moves += int(core.journal.size());
      }
  // Guards against battles too short to prove much: 60 moves over 12 battles is five each on
  // average.
  EXPECT_GT(moves, 60);
  // A type that never came up is inserted by the map as 0 and fails, since parity would then say
  // nothing about it.
  for (const char* type : {"tile_mudded", "mud_spread", "mud_washed", "heal_taken", "wall_placed",
                           "tile_frozen", "boss_died", "no_move"})
    EXPECT_GT(seen[type], 0) << type;
}

TEST_F(SimParityTest, ScenariosStartAndRefillAlikeInBothModes) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(SimScenario::Parse(json::parse(R"({"node": 4, "seed": 5,
      "first_board": ["3 6 2 2 2 2 2 2 2", "4 7 2 2 2 2 2 2 2", "5 8 2 2 2 2 1f 2 2",
                      "1 2 2 2 2 2 2 2 2", "1 2 2 2 2m 2 2 2 2", "1 - 2 - 2 - 2 - 2"],
      "walls": [{"between": [[0,2],[0,3]], "turns": 3}],
      "new_colours": [1, 3, 4, 2, 5],
      "moves": [[[0,3],[0,4],[0,5]]]})"),
                                 o, &error))
      << error;
  // One move is scripted, so up to three more can follow it on the refilled board.
  o.maxMoves = 4;
  o.animated = false;
  const SimResult core = SimBattle::Run(o);
  o.animated = true;
  const SimResult animated = SimBattle::Run(o);
  expectSame(core, animated, "scenario");
  // expectSame does not look at this count, so it is compared here.
  EXPECT_EQ(core.log["new_colours_used"], animated.log["new_colours_used"]);
}

}  // namespace
