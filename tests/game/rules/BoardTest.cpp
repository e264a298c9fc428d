// The board's rules on plain data: neighbours and walls, shape cells, gravity and refill, move
// search, reshuffle, mud and walls.
#include "game/rules/Board.h"

#include <gtest/gtest.h>

#include <map>

#include "RulesFixture.h"
#include "game/rules/Rng.h"

namespace rulestest {
namespace {

using rules::Board;
using rules::Cell;
using Side = rules::HexGrid::Side;

std::string names(const rules::CellList& list) {
  std::string out;
  for (const Cell c : list)
    out += (out.empty() ? "" : " ") + rules::HexGrid::name(c);
  return out;
}

// A board of the picture with the cells "x_y" emptied.
Board withHoles(std::initializer_list<const char*> holes,
                std::map<std::string, std::string> cells = {}) {
  for (const char* h : holes)
    cells[h] = ".";
  return BoardOf(Picture(cells));
}

TEST(BoardTest, NeighboursAtTheEdgesOddColumnsAndWalls) {
  Board b = BoardOf(Picture());
  auto present = [&](Cell c, bool walls) {
    std::string out;
    for (const Cell n : b.neighbours(c, walls))
      if (b.has(n)) out += (out.empty() ? "" : " ") + rules::HexGrid::name(n);
    return out;
  };
  EXPECT_EQ(present({0, 0}, false), "1_0 0_1");
  EXPECT_EQ(present({1, 0}, false), "0_0 2_0 0_1 2_1 1_1");
  EXPECT_EQ(present({1, 4}, false), "0_4 2_4 0_5 2_5 1_3") << "no cell below the odd column's last";
  EXPECT_FALSE(rules::HexGrid::cellNeighbour({1, 4}, Side::Bot).valid());
  EXPECT_EQ(rules::HexGrid::name(rules::HexGrid::slotNeighbour({1, 4}, Side::Bot)), "1_5");
  // A wall recorded only on the lower cell's top separates the two cells both ways.
  b.putWall({4, 3}, 1, 2);
  EXPECT_FALSE(b.linked({4, 2}, {4, 3}));
  EXPECT_FALSE(b.linked({4, 3}, {4, 2}));
  EXPECT_TRUE(b.linked({4, 3}, {4, 4}));
}

TEST(BoardTest, ShapeCellsAtEvenAndOddHeads) {
  const Board b = BoardOf(Picture());
  struct Case {
    Cell head;
    int length;
    Enums::TypeShapeSkill shape;
    const char* cells;
  };
  const Case cases[] = {
      {{4, 2},
       7,
       Enums::TypeShapeSkill::Horizontal,
       "0_2 1_2 1_1 2_2 3_2 3_1 4_2 5_2 5_1 6_2 7_2 7_1 8_2"},
      {{3, 0},
       8,
       Enums::TypeShapeSkill::Horizontal,
       "0_0 0_1 1_0 2_0 2_1 3_0 4_0 4_1 5_0 6_0 6_1 7_0 8_0 8_1"},
      {{4, 0}, 7, Enums::TypeShapeSkill::Horizontal, "0_0 1_0 2_0 3_0 4_0 5_0 6_0 7_0 8_0"},
      {{5, 4},
       7,
       Enums::TypeShapeSkill::Horizontal,
       "0_4 0_5 1_4 2_4 2_5 3_4 4_4 4_5 5_4 6_4 6_5 7_4 8_4 8_5"},
      {{4, 2}, 5, Enums::TypeShapeSkill::Vertial, "4_0 4_1 4_2 4_3 4_4 4_5"},
      {{1, 2}, 6, Enums::TypeShapeSkill::Vertial, "1_0 1_1 1_2 1_3 1_4"},
      {{4, 2},
       9,
       Enums::TypeShapeSkill::HorAndVer,
       "0_2 1_2 1_1 2_2 3_2 3_1 4_2 5_2 5_1 6_2 7_2 7_1 8_2 4_0 4_1 4_3 4_4 4_5"},
      {{4, 2}, 4, Enums::TypeShapeSkill::None, ""},
  };
  for (const Case& c : cases) {
    Enums::TypeShapeSkill shape;
    EXPECT_EQ(names(b.shapeCells(c.head, c.length, &shape)), c.cells)
        << rules::HexGrid::name(c.head) << " length " << c.length;
    EXPECT_EQ(shape, c.shape);
  }
  // Empty cells are not part of a shape.
  const Board holes = withHoles({"4_0", "4_5"});
  EXPECT_EQ(names(holes.shapeCells({4, 2}, 5, nullptr)), "4_1 4_2 4_3 4_4");
}

struct SettleCase {
  const char* name;
  Board before;
  json after;  // rows after the settle
};

TEST(BoardTest, SettleTable) {
  Board wallUnder = withHoles({"2_2"});
  wallUnder.putWall({2, 1}, 4, 2);  // the bottom of 2_1
  Board closed = withHoles({"2_2"});
  closed.putWall({2, 1}, 4, 2);
  closed.putWall({1, 1}, 3, 2);  // 1_1's bottom-right
  closed.putWall({3, 1}, 5, 2);  // 3_1's bottom-left
  const SettleCase cases[] = {
      {"straight down, three rows in one column and one in another",
       withHoles({"3_2", "3_3", "3_4", "4_5"}),
       Picture({{"3_0", "."},
                {"3_1", "."},
                {"3_2", "."},
                {"3_3", "7"},
                {"3_4", "6"},
                {"4_0", "."},
                {"4_1", "6"},
                {"4_2", "8"},
                {"4_3", "7"},
                {"4_4", "6"},
                {"4_5", "8"}})},
      {"a walled cell takes a sideways slide from the column to the left", wallUnder,
       Picture({{"1_0", "."}, {"1_1", "7"}, {"2_2", "6"}})},
      {"a cell no tile can reach stays empty", closed, Picture({{"2_2", "."}})},
      {"without walls nothing slides", withHoles({"2_0", "2_1", "2_2"}),
       Picture({{"2_0", "."}, {"2_1", "."}, {"2_2", "."}})},
  };
  for (const SettleCase& c : cases) {
    Board b = c.before;
    std::vector<rules::TilePath> falls;
    b.settle(&falls);
    EXPECT_EQ(rules::BoardPicture::rows(b), c.after) << c.name;
  }
  // Paths: a tile three rows up passes three cells; straight down keeps its column.
  Board b = withHoles({"3_2", "3_3", "3_4"});
  std::vector<rules::TilePath> falls;
  b.settle(&falls);
  ASSERT_EQ(falls.size(), 2u);
  EXPECT_EQ(falls[0].from, (Cell{3, 1}));
  EXPECT_EQ(falls[0].steps, 3);
  EXPECT_EQ(falls[0].to(), (Cell{3, 4}));
}

class ListColours : public rules::ColourSource {
 public:
  explicit ListColours(std::vector<int> colours) : colours_(std::move(colours)) {}
  int32_t nextColour() override { return colours_[next_++ % colours_.size()]; }

 private:
  std::vector<int> colours_;
  size_t next_ = 0;
};

TEST(BoardTest, RefillFillsEachColumnFromTheBottomUp) {
  Board b = withHoles({"5_0", "5_1", "5_2"});
  ListColours colours({1, 2, 3});
  std::vector<rules::TilePath> added;
  b.refill(colours, &added);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].to(), (Cell{5, 2}));
  EXPECT_EQ(added[0].steps, 3);
  EXPECT_EQ(added[1].to(), (Cell{5, 1}));
  EXPECT_EQ(added[2].to(), (Cell{5, 0}));
  EXPECT_EQ(added[2].steps, 1);
  EXPECT_EQ(b.tile(5, 2).colour, 1);
  EXPECT_EQ(b.tile(5, 0).colour, 3);
  // A top cell that cannot let anything fall takes one tile.
  Board walled = withHoles({"6_0", "6_1"});
  walled.putWall({6, 0}, 4, 2);
  added.clear();
  walled.refill(colours, &added);
  EXPECT_EQ(added.size(), 1u);
  EXPECT_FALSE(walled.has(6, 1));
}

TEST(BoardTest, MoveSearchNeedsThreeLinkableTilesWithWallsApplied) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> cells;
    bool wall;
    bool expected;
  };
  const Case cases[] = {
      {"no two neighbours alike", {}, false, false},
      {"three in a column", {{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1"}}, false, true},
      {"a pair only", {{"4_1", "1"}, {"4_2", "1"}}, false, false},
      {"the middle is mud", {{"4_1", "1"}, {"4_2", "1m"}, {"4_3", "1"}}, false, false},
      {"an end is mud", {{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1m"}}, false, false},
      {"frozen tiles link", {{"4_1", "1f"}, {"4_2", "1"}, {"4_3", "1f"}}, false, true},
      {"through a wall", {{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1"}}, true, false},
      {"a bent triple on an odd column", {{"1_1", "2"}, {"2_1", "2"}, {"2_2", "2"}}, false, true},
  };
  for (const Case& c : cases) {
    Board b = BoardOf(Picture(c.cells));
    if (c.wall) b.putWall({4, 2}, 4, 2);
    EXPECT_EQ(b.hasMove(), c.expected) << c.what;
  }
}

TEST(BoardTest, ReshuffleKeepsEveryTileWithItsColourAndStateAndTheWalls) {
  Board b = BoardOf(Picture({{"0_0", "6f"}, {"3_3", "7m"}, {"8_5", "8f"}, {"5_1", "."}}));
  b.putWall({2, 2}, 3, 2);
  auto census = [](const Board& board) {
    std::map<std::pair<int, int>, int> n;
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < rules::HexGrid::height(x); ++y)
        if (board.has(x, y)) ++n[{board.tile(x, y).colour, int(board.tile(x, y).state)}];
    return n;
  };
  const auto before = census(b);
  rules::Rng rng(5);
  std::vector<std::pair<Cell, Cell>> moves;
  b.reshuffle(rng, &moves);
  EXPECT_EQ(census(b), before);
  EXPECT_EQ(moves.size(), 49u);
  EXPECT_EQ(b.tileCount(), 49);
  EXPECT_FALSE(b.has(8, 5)) << "the board held one tile fewer than cells: the last stays empty";
  EXPECT_EQ(b.blocker(2, 2).turns[2], 2);
}

TEST(BoardTest, MudSpreadsToOneNormalNeighbourOrNowhere) {
  Board b = BoardOf(Picture({{"4_2", "1m"}}));
  rules::Rng rng(3);
  const Cell spread = b.spreadMud(rng);
  ASSERT_TRUE(spread.valid());
  EXPECT_TRUE(b.linked({4, 2}, spread));
  EXPECT_EQ(b.tile(spread).state, Enums::TypeHexa::Mud);
  // Mud surrounded by ice and mud spreads nothing.
  Board stuck = BoardOf(Picture({{"4_2", "1m"},
                                 {"3_1", "2f"},
                                 {"5_1", "2f"},
                                 {"3_2", "2m"},
                                 {"5_2", "2f"},
                                 {"4_3", "2f"},
                                 {"4_1", "2f"},
                                 {"2_1", "3f"},
                                 {"2_2", "3f"},
                                 {"3_3", "3f"},
                                 {"3_0", "3f"},
                                 {"2_3", "3f"}}));
  EXPECT_FALSE(stuck.spreadMud(rng).valid());
}

TEST(BoardTest, WallsCountDownAndANewCellsWallLastsTwoTurns) {
  Board b = BoardOf(Picture());
  b.putWall({4, 2}, 4, 7);  // a new blocker lasts 2 turns whatever is asked
  EXPECT_EQ(b.blocker(4, 2).turns[3], 2);
  std::vector<rules::WallCount> counted;
  b.countDownWalls(&counted);
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_EQ(counted[0].turns, 1);
  b.countDownWalls(&counted);
  EXPECT_FALSE(b.blocker(4, 2).walled(Side::Bot));
  EXPECT_TRUE(b.blocker(4, 2).present) << "the blocker stays for the next wall";
  // Another side of a cell with a blocker takes the caller's count; 0 puts up nothing.
  b.putWall({4, 2}, 1, 3);
  EXPECT_EQ(b.blocker(4, 2).turns[0], 3);
  b.putWall({4, 2}, 2, 0);
  EXPECT_FALSE(b.blocker(4, 2).walled(Side::TopRight));
  b.putWall({4, 2}, 9, 3);  // not a side: ignored
  EXPECT_EQ(b.blocker(4, 2).turns[0], 3);
}

TEST(BoardTest, RandomPicksNameRealCellsAndFreeTiles) {
  Board b = BoardOf(Picture({{"0_0", "1f"}, {"1_0", "1m"}}));
  rules::Rng rng(11);
  int walls = 0;
  for (int i = 0; i < 500; ++i) {
    Cell c;
    Side side;
    if (!b.drawWallPosition(rng, &c, &side)) continue;
    ++walls;
    ASSERT_TRUE(rules::HexGrid::cellNeighbour(c, side).valid());
    ASSERT_TRUE(rules::HexGrid::onBoard(c));
  }
  EXPECT_GT(walls, 300);
  for (int i = 0; i < 200; ++i) {
    const Cell c = b.drawFreeTile(rng);
    ASSERT_TRUE(c.valid());
    ASSERT_EQ(b.tile(c).state, Enums::TypeHexa::Normal);
  }
  for (int i = 0; i < 50; ++i) {
    const rules::CellList heal = b.drawHealTiles(rng);
    ASSERT_GE(heal.size, 3);
    ASSERT_LE(heal.size, 6);
    for (const Cell c : heal)
      ASSERT_EQ(b.tile(c).state, Enums::TypeHexa::Normal);
  }
  // A board of covered tiles has no free tile and nothing to heal with.
  std::map<std::string, std::string> covered;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < rules::HexGrid::height(x); ++y)
      covered[std::to_string(x) + "_" + std::to_string(y)] = (x + y) % 2 ? "2f" : "3m";
  const Board all = BoardOf(Picture(covered));
  EXPECT_FALSE(all.drawFreeTile(rng).valid());
  EXPECT_EQ(all.drawHealTiles(rng).size, 0);
}

}  // namespace
}  // namespace rulestest
