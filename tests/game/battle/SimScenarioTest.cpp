// Scenarios that give the first board, walls and the colours of new tiles: the battle starts on
// exactly that board, and one move eats and refills it as the board's rules say; bad scenarios
// are refused with a message that names the place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/SimContentFixture.h"
#include "tools/sim/SimBattle.h"
#include "tools/sim/SimScenario.h"

namespace {

using nlohmann::json;

// Column 0 written top row first, every other cell colour 2 ("-": the odd columns' missing row).
json boardWithColumn0(const std::vector<std::string>& column0) {
  // A row is text with a space between cells. The bottom row gets a dash in odd columns because
  // these hold only 5 cells. Column 0's entry may carry a state letter, as in 1f, since it is
  // simply the start of the row.
  json rows = json::array();
  for (int y = 0; y < 6; ++y) {
    std::string row = column0[size_t(y)];
    for (int x = 1; x < 9; ++x)
      row += (x % 2 == 1 && y == 5) ? " -" : " 2";
    rows.push_back(row);
  }
  return rows;
}

// Column 0 and column 1 given, the rest colour 2.
json boardWithColumns01(const std::vector<std::string>& c0, const std::vector<std::string>& c1) {
  json rows = boardWithColumn0(c0);
  for (int y = 0; y < 6; ++y) {
    std::string row = rows[size_t(y)];
    // Character 2 is column 1 only while column 0's entry is a single character, so c0 must hold
    // no state letters. At y = 5 the dash is kept without reading c1, which therefore needs just
    // five entries.
    row.replace(2, 1, y == 5 ? "-" : c1[size_t(y)]);
    rows[size_t(y)] = row;
  }
  return rows;
}

class SimScenarioTest : public simtest::SimContentTest {
 protected:
  // The skill's turn of 9999 lies far beyond the 30 turns of a battle, so it does not come due.
  void SetUp() override {
    // Bosses that survive a move and never cast (the board changes only by the move).
    loadContent(
        "qv-scenario-",
        {.map = R"([{"node":4,"list_boss_id":"31","max_turn":30,"power_cost":5,
               "gift":"{\"exp_storage\":10,\"gold\":50}"},
              {"node":1,"list_boss_id":"31","max_turn":30,"power_cost":5,"gift":"{}"}])",
         .bosses = R"([{"id":31,"name":"A","hp":5000,"damage":5,"skill_id":"1","branch":1}])",
         .skills = R"([{"skill_id":1,"detail":"x","config":"{\"turn\":9999}"}])"});
  }
  // One scripted move on node 4 from the scenario.
  SimResult playOne(const json& scenario) {
    SimOptions o;
    o.node = 4;
    o.maxMoves = 1;
    std::string error;
    // A non-fatal check, because a fatal one needs a function that returns void; after a failed
    // parse the battle still runs.
    EXPECT_TRUE(SimScenario::Parse(scenario, o, &error)) << error;
    return SimBattle::Run(o);
  }
  std::filesystem::path dir;
};

// Each case worked out by hand from the falling rules: tiles fall straight down unless a wall
// stops them; a tile beside a hole whose upper neighbour is walled off slides down into it;
// new tiles enter column by column, each falling as far as it can, in the given colours.
struct RefillCase {
  const char* name;
  json scenario;
  // Counts the linked tiles, including a frozen one that only loses its ice and stays.
  int tilesEaten;
  std::vector<std::string> boardAfter;
  // How many of the given new colours the refill takes; fewer than given when a linked tile stays
  // on the board.
  int coloursUsed;
};

TEST_F(SimScenarioTest, GivenFirstBoardAndNewColoursGiveTheRefillWorkedOutByHand) {
  const json link = json::parse("[[[0,3],[0,4],[0,5]]]");
  // The link is the three bottom cells of column 0. First case: 3, 4, 5 fall to rows 3 to 5, then
  // 6 drops to row 2, 7 to row 1 and 8 to row 0. Second: only two cells empty, the thawed 1 sinks
  // to row 5, and 6 and 7 fill the top, leaving 8 unused. Third: the wall holds 3, 4, 5 in place,
  // so 8, 7, 6 slide over from column 1 to rows 5, 4, 3, and the new 1, 3, 4 stack up in column 1
  // from row 2 to row 0.
  const std::vector<RefillCase> cases = {
      {"three in a column: the three above fall three rows, three new tiles on top",
       {{"first_board", boardWithColumn0({"3", "4", "5", "1", "1", "1"})},
        {"new_colours", {6, 7, 8}},
        {"moves", link}},
       3,
       {"8 2 2 2 2 2 2 2 2", "7 2 2 2 2 2 2 2 2", "6 2 2 2 2 2 2 2 2", "3 2 2 2 2 2 2 2 2",
        "4 2 2 2 2 2 2 2 2", "5 - 2 - 2 - 2 - 2"},
       3},
      {"a frozen tile in the link loses its ice and stays; it falls with the rest",
       {{"first_board", boardWithColumn0({"3", "4", "5", "1f", "1", "1"})},
        {"new_colours", {6, 7, 8}},
        {"moves", link}},
       3,
       {"7 2 2 2 2 2 2 2 2", "6 2 2 2 2 2 2 2 2", "3 2 2 2 2 2 2 2 2", "4 2 2 2 2 2 2 2 2",
        "5 2 2 2 2 2 2 2 2", "1 - 2 - 2 - 2 - 2"},
       2},
      {"a wall under (0,2): column 1 slides into column 0, new tiles fill column 1",
       {{"first_board",
         boardWithColumns01({"3", "4", "5", "1", "1", "1"}, {"6", "7", "8", "2", "2"})},
        {"walls", json::parse(R"([{"between": [[0,2],[0,3]], "turns": 3}])")},
        {"new_colours", {1, 3, 4}},
        {"moves", link}},
       3,
       {"3 4 2 2 2 2 2 2 2", "4 3 2 2 2 2 2 2 2", "5 1 2 2 2 2 2 2 2", "6 2 2 2 2 2 2 2 2",
        "7 2 2 2 2 2 2 2 2", "8 - 2 - 2 - 2 - 2"},
       3},
  };
  for (const RefillCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimResult r = playOne(c.scenario);
    EXPECT_EQ(r.log["first_board"], c.scenario["first_board"]) << "the battle starts on it";
    ASSERT_EQ(r.log["moves"].size(), 1u) << r.log.dump(1).substr(0, 3000);
    const json& move = r.log["moves"][0];
    EXPECT_FALSE(move.value("refused", false));
    EXPECT_EQ(move["tiles_eaten"], c.tilesEaten);
    EXPECT_EQ(move["board"], json(c.boardAfter));
    EXPECT_EQ(r.log["new_colours_used"], c.coloursUsed);
  }
}

// The link's first step, from (0,3) to (0,4), runs into the wall. The wall is logged from the cell
// its pair names first, (0,4), which is why it shows as side 1, the top.
TEST_F(SimScenarioTest, WallsStandFromTheStartAndCountDownWithTheTurns) {
  // The wall crosses the scripted link: the board refuses it and no move is spent.
  SimResult r = playOne({{"first_board", boardWithColumn0({"3", "4", "5", "1", "1", "1"})},
                         {"walls", json::parse(R"([{"between": [[0,4],[0,3]], "turns": 4}])")},
                         {"moves", json::parse("[[[0,3],[0,4],[0,5]]]")}});
  ASSERT_GE(r.log["moves"].size(), 1u);
  EXPECT_TRUE(r.log["moves"][0].value("refused", false));
  // 30 is node 4's max_turn, so the refused link cost no turn.
  EXPECT_EQ(r.log["moves"][0]["turns_left"], 30);
  // The first fill's end of turn counted it down once: (0,4)'s top side, 3 turns left.
  EXPECT_EQ(r.log["first_walls"], json::parse(R"([{"cell":[0,4],"side":1,"turns":3}])"));
}

TEST_F(SimScenarioTest, NewColoursRunOutThenTheSeededBoardTakesOver) {
  // No first board: the first fill takes the given colours column by column, bottom cell first,
  // then the seed's colours; the same seed gives the same rest of the board.
  SimOptions o;
  o.node = 4;
  o.seed = 5;
  o.maxMoves = 0;
  // Colours 6 to 8 belong to no party monster, so these cells stand apart from the seeded ones,
  // which stay within 1 to 5.
  o.newColours = {7, 8, 6, 7};
  SimResult a = SimBattle::Run(o);
  SimResult b = SimBattle::Run(o);
  EXPECT_EQ(a.log["new_colours_used"], 4);
  const json& rows = a.log["first_board"];
  ASSERT_EQ(rows.size(), 6u);
  auto cell = [&](int x, int y) { return std::string(rows[size_t(y)]).substr(size_t(2 * x), 1); };
  // The fill goes up from the bottom: 7 lands in row 5, 8 in row 4, 6 in row 3 and the second 7 in
  // row 2.
  EXPECT_EQ(cell(0, 5), "7");
  EXPECT_EQ(cell(0, 4), "8");
  EXPECT_EQ(cell(0, 3), "6");
  EXPECT_EQ(cell(0, 2), "7");
  // Skips the four given cells of column 0, rows 2 to 5, and checks the other 46. Comparing them
  // as text works because each is a single digit.
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < (x % 2 ? 5 : 6); ++y)
      if (x > 0 || y < 2) {
        EXPECT_LE(cell(x, y), "5") << "a party colour at " << x << "," << y;
      }
  EXPECT_EQ(a.log["first_board"], b.log["first_board"]);
}

TEST_F(SimScenarioTest, AnEmptyTopCellOfTheFirstBoardTakesTheFirstNewColour) {
  SimResult r = playOne({{"first_board", boardWithColumn0({".", "4", "5", "1", "1", "1"})},
                         {"new_colours", {6, 7, 8, 3}},
                         {"moves", json::parse("[[[0,3],[0,4],[0,5]]]")}});
  EXPECT_EQ(r.log["first_board"][0], "6 2 2 2 2 2 2 2 2");
  ASSERT_EQ(r.log["moves"].size(), 1u);
  const json& after = r.log["moves"][0]["board"];
  std::string column0;
  for (const json& row : after)
    column0 += row.get<std::string>()[0];
  // After the move 6, 4, 5 fall to rows 3 to 5; 7 then drops to row 2, 8 to row 1 and 3 to row 0.
  // One colour for the first fill and three for the move make the 4 used.
  EXPECT_EQ(column0, "387645") << "the move's three new tiles take the next colours";
  EXPECT_EQ(r.log["new_colours_used"], 4);
}

TEST_F(SimScenarioTest, OnNodeOneAFirstBoardWithoutTheTutorialPathStopsAtOnce) {
  // The tutorial takes only its path from (3,2); here (3,2) has no neighbour of its colour.
  SimOptions o;
  o.node = 1;
  std::string error;
  json rows = boardWithColumn0({"1", "1", "1", "1", "1", "1"});
  std::string row2 = rows[2];
  // Character 6 is column 3, so (3,2) becomes a lone 3 among cells of colour 2 and no link can
  // start there.
  row2.replace(6, 1, "3");
  rows[2] = row2;
  ASSERT_TRUE(SimScenario::Parse({{"first_board", rows}}, o, &error)) << error;
  SimResult r = SimBattle::Run(o);
  EXPECT_EQ(r.log["result"], "unfinished");
  EXPECT_EQ(r.log["stopped"], "the tutorial's step 1 path is not a link on this board");
  ASSERT_EQ(r.log["moves"].size(), 1u);
  EXPECT_TRUE(r.log["moves"][0].value("refused", false));
}

TEST_F(SimScenarioTest, BadScenariosAreRefusedNamingThePlace) {
  const std::string rows5 = R"(["1 1 1 1 1 1 1 1 1","1 1 1 1 1 1 1 1 1","1 1 1 1 1 1 1 1 1",
                                "1 1 1 1 1 1 1 1 1","1 1 1 1 1 1 1 1 1"])";
  const std::string good = R"("1 1 1 1 1 1 1 1 1")";
  const std::string last = R"("1 - 1 - 1 - 1 - 1")";
  // Puts the given row at one place in an otherwise valid board, so an error can come only from
  // that row. The row text brings its own quotes.
  auto board = [&](const std::string& changedRow, int at) {
    std::string text = "{\"first_board\": [";
    for (int y = 0; y < 6; ++y) {
      if (y) text += ",";
      text += y == at ? changedRow : (y == 5 ? last : good);
    }
    return text + "]}";
  };
  // A message need only be a part of the error, which leaves some upper limits open. Rows, columns
  // and list entries are counted from 0: the 9 in "1 1 9" is column 2. The cell [-1,0] must be
  // reported as outside the board, not as a missing neighbour.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"moves": [[[9,0],[8,0],[7,0]]]})", "moves[0][0]: cell 9,0 is outside the board"},
      {R"({"moves": [[[0,0],[1,5]]]})", "moves[0][1]: cell 1,5 is outside the board"},
      {R"({"moves": [[[0,0],"a"]]})", "moves[0][1] must be a cell [column, row]"},
      {board(R"("1 1 9 1 1 1 1 1 1")", 2), "first_board row 2, column 2 (\"9\"): not a colour"},
      {board(R"("1 1 1 0 1 1 1 1 1")", 0), "first_board row 0, column 3 (\"0\"): not a colour"},
      {board(R"("1 1 1 1 12 1 1 1 1")", 1), "first_board row 1, column 4 (\"12\"): not a colour"},
      {board(R"("1 1 1 1 1 3x 1 1 1")", 3), "column 5 (\"3x\"): unknown state \"x\""},
      {board(R"("1 1 1 1 1 1 1 1 1")", 5),
       "first_board row 5, column 1 (\"1\"): cell 1,5 is outside the board"},
      {board(R"("1 1 - 1 1 1 1 1 1")", 4), "first_board row 4, column 2 (\"-\"): \"-\" marks only"},
      {board(R"("1 1 1 1 1 1 1 1")", 2), "first_board row 2 has 8 cells, a row has 9"},
      {board(R"("1 1 1 1 1 1 1 1 1 1")", 2), "first_board row 2 has 10 cells, a row has 9"},
      {"{\"first_board\": " + rows5 + "}", "\"first_board\" must be a list of 6 rows"},
      {R"({"first_board": "1 1 1"})", "\"first_board\" must be a list of 6 rows"},
      {R"({"walls": [{"between": [[2,1],[4,1]]}]})",
       "walls[0]: cells 2,1 and 4,1 are not neighbours"},
      {R"({"walls": [{"between": [[2,1],[2,1]]}]})",
       "walls[0]: cells 2,1 and 2,1 are not neighbours"},
      {R"({"walls": [{"between": [[0,0],[-1,0]]}]})",
       "walls[0].between[1]: cell -1,0 is outside the board"},
      {R"({"walls": [{"between": [[0,0]]}]})", "walls[0].between must be two cells"},
      {R"({"walls": [{"between": [[0,0],[0,1]], "turns": 0}]})",
       "walls[0].turns is 0, it must be 1 to"},
      {R"({"walls": [{"between": [[0,0],[0,1]], "turn": 3}]})", "walls[0]: unknown key \"turn\""},
      {R"({"new_colours": [3, 9]})", "new_colours[1]: 9 is not a colour (1 to 8)"},
      {R"({"new_colours": [3, "red"]})", "new_colours[1] must be a colour"},
      {R"({"new_colors": [3]})", "unknown key \"new_colors\""},
      {R"({"node": "two"})", "\"node\" must be a whole number"},
      {R"({"node": 0})", "\"node\" is 0, it must be 1 to"},
      {R"({"seed": -1})", "\"seed\" is -1, it must be 0 to"},
      {R"({"bot": "smart"})", "\"bot\" is \"longest\" or \"random\""},
      {R"([1, 2])", "a scenario is a JSON object"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const json j = json::parse(text);
    SimOptions o;
    // A node of 7 appears in none of the cases, so finding it afterwards shows that the parser
    // left it alone.
    o.node = 7;
    std::string error;
    EXPECT_FALSE(SimScenario::Parse(j, o, &error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(o.node, 7) << "a refused scenario changes nothing";
    EXPECT_FALSE(o.firstBoard);
  }
}

TEST_F(SimScenarioTest, GoodScenarioReadsEveryPart) {
  const json j = json::parse(R"({
    "node": 2, "seed": 11, "party_level": 3, "bot": "random",
    "first_board": ["1 2 3 4 5 6 7 8 1", "1f 2m . 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1",
                    "1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1", "1 - 1 - 1 - 1 - 1"],
    "walls": [{"between": [[2,1],[2,2]]}, {"between": [[1,2],[0,3]], "turns": 5},
              {"between": [[0,3],[1,2]]}, {"between": [[3,0],[4,0]]}],
    "new_colours": [1, 8],
    "moves": [[[3,2],[4,2],[5,2]]]})");
  SimOptions o;
  std::string error;
  ASSERT_TRUE(SimScenario::Parse(j, o, &error)) << error;
  EXPECT_EQ(o.node, 2);
  EXPECT_EQ(o.seed, 11u);
  EXPECT_EQ(o.partyLevel, 3);
  EXPECT_EQ(o.bot, "random");
  ASSERT_TRUE(o.firstBoard);
  const SimBoardGrid& g = *o.firstBoard;
  // The grid is indexed column first, then row: [7][0] is the eighth cell of the top row.
  EXPECT_EQ(g[7][0].colour, 8);
  EXPECT_EQ(g[0][1].state, Enums::TypeHexa::Freeze);
  EXPECT_EQ(g[1][1].state, Enums::TypeHexa::Mud);
  EXPECT_EQ(g[2][1].colour, 0) << "\".\" leaves the cell empty";
  EXPECT_EQ(g[1][5].colour, 0);
  // The second and third walls name the same edge from opposite cells; both entries are kept, not
  // merged.
  ASSERT_EQ(o.walls.size(), 4u);
  // Sides 1 Top .. 6 TopLeft; odd columns sit half a cell lower.
  EXPECT_EQ(o.walls[0].side, 4);
  EXPECT_EQ(o.walls[0].turns, 2) << "a wall lasts 2 turns unless told";
  // From (1,2), whose odd column sits lower, (0,3) is the lower left neighbour. Named from (0,3)
  // the same edge is side 2, since opposite sides differ by 3.
  EXPECT_EQ(o.walls[1].side, 5);
  EXPECT_EQ(o.walls[1].turns, 5);
  EXPECT_EQ(o.walls[2].side, 2);
  EXPECT_EQ(o.walls[3].side, 2) << "(4,0) is the upper right neighbour of the odd (3,0)";
  EXPECT_EQ(o.newColours, (std::vector<int32_t>{1, 8}));
  ASSERT_EQ(o.moves.size(), 1u);
  // Pairs are (column, row), so this is the third cell of the link.
  EXPECT_EQ(o.moves[0][2], (std::pair<int32_t, int32_t>{5, 2}));
}

}  // namespace
