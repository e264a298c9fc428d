/*
 * Checks the board's geometry: where cells lie in the world, how the screen's shape sets the tile
 * scale, and which cells touch. Positions are computed from the shared GameStatic values, so the
 * tests set these directly or through ApplyScaleRatio before asking for a position. The neighbour
 * tests build a full board and compare cell names, with and without walls.
 */
#include <cmath>

#include "BoardFixture.h"

namespace boardtest {
namespace {

TEST(BoardGeometry, WorkedCellPositions) {
  GameStaticGuard guard;
  GameStatic::ScaleTile = 0.7f;
  GameStatic::OffsetYByRatio = -0.2f;
  struct Case {
    int col, row;
    float x, y;
  };
  const Case cases[] = {{0, 0, -2.52f, 1.5325f},  {0, 5, -2.52f, -1.9325f}, {1, 0, -1.89f, 1.2175f},
                        {1, 4, -1.89f, -1.5545f}, {4, 0, 0.0f, 1.5325f},    {8, 0, 2.52f, 1.5325f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(UtilitiesBoard::GetXByCol(c.col), c.x, 1e-4) << c.col;
    EXPECT_NEAR(UtilitiesBoard::GetYByRow(c.row, c.col), c.y, 1e-4) << c.col << "_" << c.row;
  }
  // Rows outside the column continue the spacing (new tiles start six rows up).
  EXPECT_NEAR(UtilitiesBoard::GetYByRow(-6, 0) - UtilitiesBoard::GetYByRow(0, 0), 6 * 0.7f * 0.99f,
              1e-4);
  EXPECT_EQ(UtilitiesBoard::GetMaxGridYByGridX(0), 6);
  EXPECT_EQ(UtilitiesBoard::GetMaxGridYByGridX(7), 5);
}

TEST(BoardGeometry, ScaleRatioRows) {
  GameStaticGuard guard;
  struct Case {
    float ratio, tile, radius, offset;
  };
  const Case cases[] = {{0.5f, 0.55f, 0.45f, 0.2f},
                        {0.6f, 0.65f, 0.5f, 0.0f},
                        {0.65f, 0.7f, 0.6f, -0.1f},
                        {0.7f, 0.7f, 0.6f, -0.2f},
                        {0.8f, 0.7f, 0.6f, -0.2f}};
  for (const Case& c : cases) {
    // The second argument is half the view's width, for a view that is ten units high.
    CameraHelper::ApplyScaleRatio(c.ratio, 5 * c.ratio);
    EXPECT_FLOAT_EQ(GameStatic::ScaleTile, c.tile) << c.ratio;
    EXPECT_FLOAT_EQ(GameStatic::HeroRadius, c.radius) << c.ratio;
    EXPECT_FLOAT_EQ(GameStatic::OffsetYByRatio, c.offset) << c.ratio;
  }
  // The ratio is width over height, kept to two decimals: 540 / 960 is 0.5625 and gives 0.56.
  EXPECT_FLOAT_EQ(CameraHelper::RoundRatio(540, 960), 0.56f);
  EXPECT_FLOAT_EQ(CameraHelper::RoundRatio(1125, 2000), 0.56f);  // 0.5625: tie to even
  EXPECT_FLOAT_EQ(CameraHelper::RoundRatio(1536, 2048), 0.75f);
}

TEST(BoardGeometry, WideScreensKeepTheBoardInside) {
  GameStaticGuard guard;
  for (float ratio : {0.81f, 1.0f, 1.33f, 2.0f}) {
    const float halfWidth = 5 * ratio;
    CameraHelper::ApplyScaleRatio(ratio, halfWidth);
    // The outer edge is half a tile past the centre of the last column. Column 0 mirrors column 8,
    // so checking one side covers both.
    const float right = UtilitiesBoard::GetXByCol(8) + GameStatic::ScaleTile * 0.5f;
    EXPECT_LE(right, halfWidth) << ratio;
    // Centred half-way down the screen, the top row stays below the top edge and the bottom
    // row above the bottom edge.
    const float centre = -2.5f;
    EXPECT_LT(centre + UtilitiesBoard::GetYByRow(0, 0) + GameStatic::ScaleTile * 0.5f, 5.0f);
    EXPECT_GT(centre + UtilitiesBoard::GetYByRow(5, 0) - GameStatic::ScaleTile * 0.5f, -5.0f);
    EXPECT_FLOAT_EQ(GameStatic::OffsetYByRatio, 0.7f);
  }
}

class NeighbourTest : public BoardFixture {};

// Neighbours in the order top-left, top-right, bottom-left, bottom-right, bottom, top, as cells
// ("-" for none).
std::string neighbours(const GameLogicBasic& b, int x, int y, bool walls) {
  // Empty slots are kept in the list, so a position in the text always means the same direction.
  std::string out;
  for (HexaController* h : b.getAllNeighbor(x, y, false, walls)) {
    if (!out.empty()) out += ' ';
    out += h ? h->GetTrace() : "-";
  }
  return out;
}

// The dashes in the last line are the odd columns, which have five rows instead of six.
constexpr const char* kFull =
    "1 2 3 4 5 6 7 8 1\n"
    "2 3 4 5 6 7 8 1 2\n"
    "3 4 5 6 7 8 1 2 3\n"
    "4 5 6 7 8 1 2 3 4\n"
    "5 6 7 8 1 2 3 4 5\n"
    "6 - 8 - 2 - 4 - 6\n";

TEST_F(NeighbourTest, EdgesAndOddColumns) {
  build(kFull);
  struct Case {
    int x, y;
    const char* expected;
  };
  // Even columns sit higher, so the side neighbours of 4_2 are in rows 1 and 2, while those of 3_2
  // are in rows 2 and 3.
  const Case cases[] = {
      {0, 0, "- - - 1_0 0_1 -"},         {1, 0, "0_0 2_0 0_1 2_1 1_1 -"},
      {1, 4, "0_4 2_4 0_5 2_5 - 1_3"},  // slot 1_5 is never filled
      {8, 5, "7_4 - - - - 8_4"},         {4, 2, "3_1 5_1 3_2 5_2 4_3 4_1"},
      {3, 2, "2_2 4_2 2_3 4_3 3_3 3_1"}, {8, 0, "- - 7_0 - 8_1 -"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(neighbours(*board, c.x, c.y, false), c.expected) << c.x << "_" << c.y;
  EXPECT_EQ(board->getAllNeighbor(0, 0, false, false).size(), 6u);
  // With the third argument true the empty slots are dropped, and the corner keeps only 1_0 and
  // 0_1.
  EXPECT_EQ(board->getAllNeighbor(0, 0, true, false).size(), 2u);
}

TEST_F(NeighbourTest, TextLookupsNameOnlyExistingCells) {
  build(kFull);
  auto text = [](std::optional<std::string> s) { return s ? *s : std::string("none"); };
  EXPECT_EQ(text(board->getPosCellBotMid(1, 4)), "none");
  EXPECT_EQ(text(board->getPosCellBotMid(0, 4)), "0_5");
  // The cell below and to the left would be 1_5, but column 1 ends at row 4, so no name is
  // returned.
  EXPECT_EQ(text(board->getPosCellBotLeft(2, 5)), "none");  // row 5 of column 1
  EXPECT_EQ(text(board->getPosCellBotRight(0, 5)), "none");
  EXPECT_EQ(text(board->getPosCellBotRight(1, 4)), "2_5");
  EXPECT_EQ(text(board->getPosCellTopLeft(0, 3)), "none");
  EXPECT_EQ(text(board->getPosCellTopRight(3, 4)), "4_4");
  EXPECT_EQ(text(board->getPosCellTopMid(3, 0)), "none");
  EXPECT_EQ(text(board->getPosCellTopLeft(2, 0)), "none");
  EXPECT_EQ(text(board->getPosCellTopLeft(2, 1)), "1_0");
}

TEST_F(NeighbourTest, WallOnEitherCellSeparatesBothWays) {
  build(kFull);
  // A wall recorded only on the lower cell's top side.
  wall(4, 3, 1, 2);
  // The upper slot turns empty although the tile is there. The next check sees the same wall from
  // 4_2, which holds no record of it.
  EXPECT_EQ(neighbours(*board, 4, 3, true), "3_2 5_2 3_3 5_3 4_4 -");
  EXPECT_EQ(neighbours(*board, 4, 2, true), "3_1 5_1 3_2 5_2 - 4_1");
  EXPECT_EQ(neighbours(*board, 4, 2, false), "3_1 5_1 3_2 5_2 4_3 4_1");
  // An odd column's bottom-right wall cuts the even column's top-left link.
  wall(3, 1, 3, 2);
  // Both walls now stand, so 4_2 loses its top-left and its bottom neighbour. The side numbers
  // passed to wall count clockwise from 1 at the top, which makes 3 the bottom right.
  EXPECT_EQ(neighbours(*board, 4, 2, true), "- 5_1 3_2 5_2 - 4_1");
  EXPECT_EQ(neighbours(*board, 3, 1, true), "2_1 4_1 2_2 - 3_2 3_0");
}

}  // namespace
}  // namespace boardtest
