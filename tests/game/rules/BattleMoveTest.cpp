// One move on a given board: the cells eaten, the damage and the board after the refill, each
// worked out by hand from the board's rules. Node 10's boss never casts and survives; new tiles
// take the scripted colours; column 8 keeps a spare link so that no reshuffle follows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RulesFixture.h"

namespace rulestest {
namespace {

using rules::EventType;

// Overwrites whatever a case put into these three cells. It is applied to both the board before
// and the board expected after, so moves must leave the spare link where it is.
std::map<std::string, std::string> withSpare(std::map<std::string, std::string> cells) {
  cells["8_3"] = "5";
  cells["8_4"] = "5";
  cells["8_5"] = "5";
  return cells;
}

// The two maps name just the cells that matter to a case; the others keep the colours of the base
// picture.
struct MoveCase {
  const char* name;
  std::map<std::string, std::string> before;
  // Null stands for no walls here. wallsAfter is compared with what the board reports, so there no
  // walls is an empty array.
  json walls;
  // New tiles take these in order, columns from left to right and each column from its lowest hole
  // up. There must be exactly as many as the move opens holes, which the loop below checks.
  std::vector<int> colours;
  rules::Link link;
  // A cell can be listed twice: a frozen link tile first loses its ice to the link and may then
  // leave with the shape, as 0_4 does. Mud washed away beside the link is not listed.
  const char* eaten;  // link and shape cells in the order eaten
  // Each counted tile is worth 10. Ice and mud add nothing: a link of three with one frozen tile
  // deals 20, and the row band of seven linked tiles, one ice and one mud deals 70.
  int damage;
  // Not the number of holes. Broken ice counts although its tile stays, so the row band removes 9
  // but takes only 8 new colours, and 7_0 keeps its 3. Mud washed away beside the link counts as
  // well, which makes 4 for that link of three.
  int tilesRemoved;
  std::map<std::string, std::string> after;
  json wallsAfter;
};

// Joins the cells of the two kinds of event in the order they happened, with single spaces and
// none in front, so the text can be compared directly with the eaten field.
std::string eatenCells(const rules::MoveOutcome& out) {
  std::string s;
  for (const rules::Event& e : out.events)
    if (e.type == EventType::LinkEaten || e.type == EventType::ShapeEaten)
      s += (s.empty() ? "" : " ") + rules::HexGrid::name(e.cell);
  return s;
}

TEST(BattleMoveTest, BoardLinkEatenCellsDamageAndTheBoardAfterTheRefill) {
  const rules::Records records = TestRecords();
  // The first case traced: 0_3 to 0_5 are eaten, the 6, 8 and 7 above them drop by three cells,
  // and the colours 1, 2, 3 fill 0_2, 0_1 and 0_0 in that order. In the wall case nothing can drop
  // past 0_2, so 6, 7 and 8 slide over from column 1 and the new tiles enter there at 1_2, 1_1 and
  // 1_0.
  const std::vector<MoveCase> cases = {
      {"three at the bottom of an even column",
       {{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}},
       nullptr,
       {1, 2, 3},
       LinkOf({{0, 3}, {0, 4}, {0, 5}}),
       "0_3 0_4 0_5",
       30,
       3,
       {{"0_0", "3"}, {"0_1", "2"}, {"0_2", "1"}, {"0_3", "6"}, {"0_4", "8"}, {"0_5", "7"}},
       json::array()},
      {"three at the bottom of an odd column",
       {{"1_2", "1"}, {"1_3", "1"}, {"1_4", "1"}},
       nullptr,
       {1, 2, 3},
       LinkOf({{1, 2}, {1, 3}, {1, 4}}),
       "1_2 1_3 1_4",
       30,
       3,
       {{"1_0", "3"}, {"1_1", "2"}, {"1_2", "1"}, {"1_3", "7"}, {"1_4", "6"}},
       json::array()},
      {"along row 0 through an odd column",
       {{"0_0", "1"}, {"1_0", "1"}, {"2_0", "1"}},
       nullptr,
       {1, 2, 3},
       LinkOf({{0, 0}, {1, 0}, {2, 0}}),
       "0_0 1_0 2_0",
       30,
       3,
       {{"0_0", "1"}, {"1_0", "2"}, {"2_0", "3"}},
       json::array()},
      {"a wall under 0_2: column 1 slides into column 0, new tiles fill column 1",
       {{"0_0", "3"},
        {"0_1", "4"},
        {"0_2", "5"},
        {"0_3", "1"},
        {"0_4", "1"},
        {"0_5", "1"},
        {"1_0", "6"},
        {"1_1", "7"},
        {"1_2", "8"},
        {"1_3", "2"},
        {"1_4", "2"}},
       json::parse(R"([{"cell": [0, 2], "side": 4, "turns": 3}])"),
       {1, 3, 4},
       LinkOf({{0, 3}, {0, 4}, {0, 5}}),
       "0_3 0_4 0_5",
       30,
       3,
       {{"0_0", "3"},
        {"0_1", "4"},
        {"0_2", "5"},
        {"0_3", "6"},
        {"0_4", "7"},
        {"0_5", "8"},
        {"1_0", "4"},
        {"1_1", "3"},
        {"1_2", "1"},
        {"1_3", "2"},
        {"1_4", "2"}},
       // 3 turns: one goes at the first fill's end of turn, one after the move.
       json::parse(R"([{"cell": [0, 2], "side": 4, "turns": 1}])")},
      {"a frozen tile in the link loses its ice, keeps its cell and is not counted",
       {{"0_0", "3"}, {"0_1", "4"}, {"0_2", "5"}, {"0_3", "1f"}, {"0_4", "1"}, {"0_5", "1"}},
       nullptr,
       {6, 7},
       LinkOf({{0, 3}, {0, 4}, {0, 5}}),
       "0_3 0_4 0_5",
       20,
       3,
       {{"0_0", "7"}, {"0_1", "6"}, {"0_2", "3"}, {"0_3", "4"}, {"0_4", "5"}, {"0_5", "1"}},
       json::array()},
      // The mud's other neighbours are frozen, so it cannot spread before the move.
      {"mud beside a link tile is washed away with its tile; frozen link tiles stay",
       {{"0_3", "1"},
        {"0_4", "1f"},
        {"0_5", "1f"},
        {"1_4", "2m"},
        {"1_3", "7f"},
        {"2_4", "8f"},
        {"2_5", "7f"}},
       nullptr,
       {2, 3},
       LinkOf({{0, 3}, {0, 4}, {0, 5}}),
       "0_3 0_4 0_5",
       10,
       4,
       {{"0_0", "2"},
        {"0_1", "6"},
        {"0_2", "8"},
        {"0_3", "7"},
        {"0_4", "1"},
        {"0_5", "1"},
        {"1_0", "3"},
        {"1_1", "7"},
        {"1_2", "6"},
        {"1_3", "8"},
        {"1_4", "7f"},
        {"2_4", "8f"},
        {"2_5", "7f"}},
       json::array()},
      {"five tiles add the head's column; every colour is valued with the linked monster",
       {{"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}, {"0_3", "1"}, {"0_4", "1"}, {"0_5", "2"}},
       nullptr,
       {1, 2, 3, 4, 5, 1},
       LinkOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}),
       "0_0 0_1 0_2 0_3 0_4 0_5",
       60,
       6,
       {{"0_0", "1"}, {"0_1", "5"}, {"0_2", "4"}, {"0_3", "3"}, {"0_4", "2"}, {"0_5", "1"}},
       json::array()},
      {"a frozen link tile in the shape's column loses its ice to the link and goes with the "
       "shape; the mud under it is washed and counted once",
       {{"0_0", "1"},
        {"0_1", "1"},
        {"0_2", "1"},
        {"0_3", "1"},
        {"0_4", "1f"},
        {"0_5", "2m"},
        {"1_4", "6f"}},
       nullptr,
       {1, 2, 3, 4, 5, 1},
       LinkOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}),
       "0_0 0_1 0_2 0_3 0_4 0_4 0_5",
       40,
       7,
       {{"0_0", "1"},
        {"0_1", "5"},
        {"0_2", "4"},
        {"0_3", "3"},
        {"0_4", "2"},
        {"0_5", "1"},
        {"1_4", "6f"}},
       json::array()},
      // The mud's neighbours are ice, so it cannot spread before the move.
      {"seven tiles add the row band: ice in it breaks, mud in it leaves and counts once",
       {{"0_0", "1"},
        {"1_0", "1"},
        {"2_0", "1"},
        {"3_0", "1"},
        {"4_0", "1"},
        {"5_0", "1"},
        {"6_0", "1"},
        {"7_0", "3f"},
        {"8_0", "2m"},
        {"8_1", "8f"}},
       nullptr,
       {1, 2, 3, 4, 5, 1, 2, 4},
       LinkOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}),
       "0_0 1_0 2_0 3_0 4_0 5_0 6_0 7_0 8_0",
       70,
       9,
       {{"0_0", "1"},
        {"1_0", "2"},
        {"2_0", "3"},
        {"3_0", "4"},
        {"4_0", "5"},
        {"5_0", "1"},
        {"6_0", "2"},
        {"7_0", "3"},
        {"8_0", "4"},
        {"8_1", "8f"}},
       json::array()},
      {"going back over the link moves tiles to its end; the head decides the shape",
       {{"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}, {"0_3", "1"}, {"0_4", "1"}, {"0_5", "2"}},
       nullptr,
       {1, 2, 3, 4, 5, 1},
       LinkOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 3}}),
       "0_0 0_1 0_2 0_4 0_3 0_5",
       60,
       6,
       {{"0_0", "1"}, {"0_1", "5"}, {"0_2", "4"}, {"0_3", "3"}, {"0_4", "2"}, {"0_5", "1"}},
       json::array()},
  };
  // Every case gets a fresh battle, so the HP and turn figures below hold for each one separately.
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    rules::BattleSetup setup = SetupOf(10);
    setup.firstBoard = BoardOf(Picture(withSpare(c.before)), c.walls);
    setup.scriptedColours = c.colours;
    // Starting already runs one end of turn: mud spreads and walls lose a turn before the link is
    // played. The boards of the cases have to allow for that, for example by freezing the
    // neighbours of mud.
    auto battle = rules::Battle::start(records, setup);
    ASSERT_TRUE(battle) << battle.refusal().message;
    // Without a link the board would be reshuffled before the move, and the cells of the case
    // would be gone.
    ASSERT_FALSE(Has(battle->startOutcome(), EventType::NoMove));
    auto move = battle->apply(c.link);
    ASSERT_TRUE(move) << move.refusal().message;
    EXPECT_EQ(eatenCells(*move), c.eaten);
    EXPECT_EQ(move->damage, c.damage);
    EXPECT_EQ(move->tilesRemoved, c.tilesRemoved);
    // Compares the whole board, so a tile that moved in a column the case does not mention is
    // noticed too.
    EXPECT_EQ(rules::BoardPicture::rows(battle->board()), Picture(withSpare(c.after)));
    EXPECT_EQ(rules::BoardPicture::walls(battle->board()), c.wallsAfter);
    // Too few holes would leave colours unused, even if the picture happened to match.
    EXPECT_EQ(battle->scriptedColoursUsed(), c.colours.size());
    // A reshuffle after the move would replace the board just compared, so its absence is part of
    // the result.
    EXPECT_FALSE(Has(*move, EventType::NoMove));
    // The boss took the hit and answered with its attack.
    EXPECT_EQ(battle->currentBoss().hp, 100000 - c.damage);
    EXPECT_EQ(battle->playerHp(), 500 - 5);
    EXPECT_EQ(battle->turnsLeft(), 19);
  }
}

TEST(BattleMoveTest, AttacksByColourAndWhichMonsterCarriesTheDamage) {
  const rules::Records records = TestRecords();
  rules::BattleSetup setup = SetupOf(10);
  // A column shape that ends on a tile of colour 7, which no monster has: its colour is counted
  // last, so no monster carries the damage and the boss is not hit.
  setup.firstBoard = BoardOf(Picture(withSpare(
      {{"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}, {"0_3", "1"}, {"0_4", "1"}, {"0_5", "7"}})));
  setup.scriptedColours = {1, 2, 3, 4, 5, 1};
  auto battle = rules::Battle::start(records, setup);
  ASSERT_TRUE(battle);
  auto move = battle->apply(LinkOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
  ASSERT_TRUE(move);
  // Five linked tiles at 10 each; the tile of colour 7 is eaten but adds nothing. The move reports
  // this damage although it does not reach the boss, whose HP stays at 100000 below.
  EXPECT_EQ(move->damage, 50);
  const auto attacks = EventsOf(*move, EventType::Attack);
  ASSERT_EQ(attacks.size(), 1u) << "colour 7 has no monster to attack";
  EXPECT_EQ(attacks[0].colour, 1);
  // The number of tiles of colour 1, not their damage.
  EXPECT_EQ(attacks[0].value, 5);
  EXPECT_EQ(attacks[0].extra, 0);
  EXPECT_FALSE(Has(*move, EventType::BossHit));
  // A boss that is not hit does not answer either, so the player loses no HP here.
  EXPECT_FALSE(Has(*move, EventType::BossAction));
  EXPECT_EQ(battle->currentBoss().hp, 100000);
  EXPECT_EQ(battle->turnsLeft(), 19) << "the move is spent all the same";
}

TEST(BattleMoveTest, MudSpreadsOncePerTurnAndWallsCountDownAtTheStartToo) {
  const rules::Records records = TestRecords();
  rules::BattleSetup setup = SetupOf(10);
  // The mud at 4_2 has free neighbours and can spread. The link lies in column 0, out of reach of
  // the mud even after a spread, because mud beside a link tile would be washed away and spoil the
  // count.
  setup.firstBoard =
      BoardOf(Picture(withSpare({{"4_2", "1m"}, {"0_3", "2"}, {"0_4", "2"}, {"0_5", "2"}})),
              json::parse(R"([{"cell": [6, 2], "side": 1, "turns": 2}])"));
  auto battle = rules::Battle::start(records, setup);
  ASSERT_TRUE(battle);
  // Captures the battle by reference, so each call counts the mud on the board as it is at that
  // moment.
  auto mud = [&] {
    int n = 0;
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < rules::HexGrid::height(x); ++y)
        n += battle->board().has(x, y) && battle->board().tile(x, y).state == Enums::TypeHexa::Mud;
    return n;
  };
  // The first fill's end of turn: one spread, the wall at 1.
  EXPECT_EQ(mud(), 2);
  // The wall was given 2 turns on side 1, and its count is read from turns[0].
  EXPECT_EQ(battle->board().blocker(6, 2).turns[0], 1);
  auto move = battle->apply(LinkOf({{0, 3}, {0, 4}, {0, 5}}));
  ASSERT_TRUE(move);
  // Two mud tiles are on the board by now, yet just one new one appears: the limit is per turn,
  // not per tile.
  EXPECT_EQ(EventsOf(*move, EventType::MudSpread).size(), 1u);
  EXPECT_EQ(mud(), 3);
  const auto walls = EventsOf(*move, EventType::WallTurn);
  // The same wall goes from 2 to 1 at the start and from 1 to 0 after the move. The event still
  // reports it at 0, and the side is open afterwards.
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0].extra, 0) << "the wall fell";
  EXPECT_FALSE(battle->board().blocker(6, 2).walled(Enums::DirectionHex::Top));
}

}  // namespace
}  // namespace rulestest
