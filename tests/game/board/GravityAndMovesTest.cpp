/*
 * Checks what the board does between one move and the next: tiles fall, columns refill, a
 * remaining move is looked for, the tiles are reshuffled, and mud and walls change turn by turn. A
 * test typically deals a known picture, alters it by eating or walling cells, then calls one board
 * step directly or runs frames. Direct calls to settleGrid show their result at once, as new grid
 * contents plus the waypoints in dicPathTween, while refills, landings and the reshuffle need
 * stepped time.
 */
#include <algorithm>
#include <map>

#include "BoardFixture.h"
#include "game/board/AppearImage.h"

namespace boardtest {
namespace {

class GravityTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    addHero(1);
  }
  // Takes a tile off the board as eating does.
  void eat(int x, int y) { board->RemoveCell(x, y); }
  // Returns 0 both for a tile without an entry and for one with an empty path, so a nonzero length
  // is what proves that a tile is due to move.
  size_t pathLength(HexaController* h) const {
    for (auto& [t, path] : board->dicPathTween)
      if (t == h) return path.size();
    return 0;
  }
};

TEST_F(GravityTest, WithoutWallsTilesFallStraightDown) {
  build(Picture());
  HexaController* above = tile(3, 1);
  HexaController* top = tile(3, 0);
  HexaController* bottomNeighbour = tile(2, 5);
  // Odd columns have five rows, so this empties column 3 down to its floor. Even columns have six,
  // which makes 4_5 the floor of column 4.
  eat(3, 2);
  eat(3, 3);
  eat(3, 4);
  eat(4, 5);
  EXPECT_TRUE(board->settleGrid());
  // The survivors keep their order: row 1 lands on 1 + 3 = 4 and row 0 on 0 + 3 = 3.
  EXPECT_EQ(tile(3, 4), above);
  EXPECT_EQ(tile(3, 3), top);
  EXPECT_EQ(tile(3, 0), nullptr);
  EXPECT_EQ(tile(2, 5), bottomNeighbour);
  // Three rows, one waypoint each.
  EXPECT_EQ(pathLength(above), 3u);
  EXPECT_EQ(pathLength(top), 3u);
  // Column 4 moved down by one row; nothing moved sideways.
  for (int y = 1; y < 6; ++y)
    EXPECT_NE(tile(4, y), nullptr);
  EXPECT_EQ(tile(4, 0), nullptr);
  // A straight fall keeps the column's x at every waypoint, so a sideways slide anywhere on the
  // board would show up here.
  for (auto& [t, path] : board->dicPathTween)
    for (const qv::Vec3& p : path)
      EXPECT_FLOAT_EQ(p.x, UtilitiesBoard::GetXByCol(t->GridX));
}

TEST_F(GravityTest, RefillCreatesTilesFromTheBottomUp) {
  build(Picture());
  eat(5, 0);
  eat(5, 1);
  eat(5, 2);
  board->dropCell();
  step(1);  // the refill waits one frame
  // The three new tiles of column 5, in creation order: to row 2, row 1, row 0.
  std::vector<size_t> lengths;
  for (auto& [t, path] : board->dicPathTween) {
    // Rows 3 and 4 already rest on the floor and must have no path, or the list would hold more
    // than three lengths.
    EXPECT_EQ(t->GridX, 5);
    lengths.push_back(path.size());
  }
  // The first tile made goes deepest: reaching row 2 from above the board takes three waypoints,
  // row 0 only one.
  EXPECT_EQ(lengths, (std::vector<size_t>{3, 2, 1}));
  EXPECT_TRUE(settle());
  for (int y = 0; y < 5; ++y)
    EXPECT_NE(tile(5, y), nullptr);
}

TEST_F(GravityTest, AWalledCellTakesASidewaysSlide) {
  build(Picture());
  // The third argument is the side, counted clockwise from 1 at the top, so 4 is the bottom.
  wall(2, 1, 4, 2);  // bottom of 2_1
  HexaController* left = tile(1, 1);
  HexaController* stuck = tile(2, 1);
  eat(2, 2);
  board->settleGrid();
  EXPECT_EQ(tile(2, 1), stuck);
  EXPECT_EQ(tile(2, 2), left) << "1_1 slides down-right under the wall";
  EXPECT_EQ(left->GridX, 2);
  EXPECT_EQ(left->GridY, 2);
  // The object is named after its cell, so the name has to change along with GridX and GridY.
  EXPECT_EQ(left->gameObject()->name(), "2_2");
}

// Tiles can enter 2_2 from above, from the upper left and from the upper right. With all three
// sides walled, the turn has to end with a hole instead of waiting for the cell to fill.
TEST_F(GravityTest, ACellNoTileCanReachStaysEmptyAndIsTolerated) {
  build(Picture());
  wall(2, 1, 4, 2);  // bottom of 2_1
  wall(1, 1, 3, 2);  // bottom-right of 1_1
  wall(3, 1, 5, 2);  // bottom-left of 3_1
  eat(2, 2);
  // No move came before this dropCell, so the turn is marked as running by hand. Otherwise the
  // loop below would stop before its first frame.
  board->isMoving = true;
  board->dropCell();
  // Up to the end of the turn (a reshuffle that may follow deals tiles to every cell).
  while (board->isMoving && now() < 5)
    step(1);
  ASSERT_FALSE(board->isMoving);
  EXPECT_EQ(tile(2, 2), nullptr);
  int tiles = 0;
  board->forEachTile([&](HexaController*) { ++tiles; });
  // Five even columns of six and four odd columns of five make 50 cells, less the hole.
  EXPECT_EQ(tiles, 49);
  EXPECT_EQ(board->callsNamed("sound:piece_Buzz").size(), 0u);
}

TEST_F(GravityTest, NoSidewaysSlideWithoutWalls) {
  // Bottom-right of 1_1 is 2_2; without a wall above 2_2 nothing slides, even with 2_1 gone too.
  build(Picture());
  eat(2, 0);
  eat(2, 1);
  eat(2, 2);
  board->settleGrid();
  // settleGrid moves existing tiles but makes no new ones, so the eaten cells can be checked while
  // they are still empty.
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(tile(2, y), nullptr);
  for (int y = 0; y < 5; ++y)
    EXPECT_NE(tile(1, y), nullptr);
}

TEST_F(GravityTest, FirstFillOnNodeOneUsesTheTutorialColours) {
  board->node = 1;
  board->initBasic();
  recordPositions();
  board->setupBoardStartGame();
  step(1);
  ASSERT_EQ(board->dicPathTween.size(), 50u);
  ASSERT_TRUE(settle());
  const std::vector<int32_t>& colours = GameLogicBasic::TutorialColours();
  size_t i = 0;
  // Colours are used in creation order, columns from left to right and each from its bottom row
  // up: colours[0] belongs to 0_5, colours[5] to 0_0 and colours[6] to 1_4.
  for (int x = 0; x < 9; ++x)
    for (int y = UtilitiesBoard::GetMaxGridYByGridX(x) - 1; y >= 0; --y, ++i) {
      ASSERT_NE(tile(x, y), nullptr);
      EXPECT_EQ(tile(x, y)->Branch, colours[i]) << x << "_" << y;
    }
  EXPECT_EQ(board->callsNamed("showTutorial").size(), 1u);
  EXPECT_TRUE(board->AllowAction);
  board->forEachTile(
      [](HexaController* h) { EXPECT_EQ(h->ImageName(), std::to_string(h->Branch)); });
}

TEST_F(GravityTest, AddAnimationCompletesTheTurnWhenTheLastNewTileLands) {
  board->initBasic();
  recordPositions();
  board->setupBoardStartGame();
  step(1);
  // 50 tiles, one every 0.02 s, 0.3 s each: the last lands 0.98 + 0.3 s later.
  stepSeconds(1.2);
  EXPECT_TRUE(board->callsNamed("showTutorial").empty());
  EXPECT_FALSE(board->AllowAction);
  // The two waits bracket the last landing at 1.28 s: 1.2 s falls just short of it and 1.32 s just
  // past it.
  stepSeconds(0.12);
  EXPECT_FALSE(board->isMoving);
}

class MoveSearchTest : public BoardFixture {};

TEST_F(MoveSearchTest, ATriangleOfThreeLinkableTiles) {
  struct Case {
    const char* what;
    // Maps a cell name to its colour, followed by m for mud or f for frozen. Cells left out are
    // filled so that no neighbours match.
    std::map<std::string, std::string> cells;
    bool walls;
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
  };
  for (const Case& c : cases) {
    build(Picture(c.cells));
    // Cuts 4_3 off and leaves 4_1 with 4_2, one tile short of a move.
    if (c.walls) wall(4, 2, 4, 2);  // bottom of 4_2
    EXPECT_EQ(board->isHaveMove(), c.expected) << c.what;
    board->initBasic();
    // Wall slots are emptied by hand so that a case with walls cannot affect one that follows it.
    for (auto& col : board->gridBlocker)
      col.fill(nullptr);
  }
}

TEST_F(MoveSearchTest, ADecidedBattleStaysLockedAndDimmed) {
  // The ready column of three keeps checkTrueBoard from reshuffling, so the end flag alone makes
  // the difference between the two calls.
  build(Picture({{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1"}}));
  board->isLogicEndGame = true;
  board->checkTrueBoard();
  EXPECT_FALSE(board->AllowAction);
  // A tile's picture is named after its colour, with _1 added while it is dimmed.
  EXPECT_EQ(tile(0, 0)->ImageName(), std::to_string(tile(0, 0)->Branch) + "_1");
  board->isLogicEndGame = false;
  board->checkTrueBoard();
  EXPECT_TRUE(board->AllowAction);
  EXPECT_EQ(tile(0, 0)->ImageName(), std::to_string(tile(0, 0)->Branch));
}

TEST_F(MoveSearchTest, ReshuffleKeepsEveryTilesColourAndState) {
  build(Picture({{"0_0", "6f"}, {"3_3", "7m"}, {"8_5", "8f"}, {"5_1", "2"}}));
  // Tiles change cells in a reshuffle, so they are counted by colour and state. The counts stay
  // equal only if nothing was lost, recoloured, thawed or cleaned.
  std::map<std::string, int> before;
  board->forEachTile([&](HexaController* h) {
    before[std::to_string(h->Branch) + "/" + std::to_string(int(h->TypeHexa))]++;
  });
  // The reshuffle follows from finding no move, so a picture with a ready move would never reach
  // it.
  ASSERT_FALSE(board->isHaveMove());
  board->checkTrueBoard();
  EXPECT_FALSE(board->AllowAction);
  ASSERT_EQ(pool->CountInUse(NamePrefabConfig::AppearImagePrefab), 1u);
  // The notice grows for 0.6 s, the tiles fly to the centre, and after 1.5 s they are dealt out.
  stepSeconds(0.6 + 1.5 + 0.05);
  std::map<std::string, int> after;
  board->forEachTile([&](HexaController* h) {
    after[std::to_string(h->Branch) + "/" + std::to_string(int(h->TypeHexa))]++;
    // The deal must update the grid slot and the tile's own coordinates together.
    EXPECT_EQ(h, tile(h->GridX, h->GridY));
  });
  EXPECT_EQ(after, before);
  int tiles = 0;
  board->forEachTile([&](HexaController*) { ++tiles; });
  EXPECT_EQ(tiles, 50);
  EXPECT_TRUE(board->isMoving == false);
}

class TileStateTest : public BoardFixture {
 protected:
  int mudCount() const {
    int n = 0;
    board->forEachTile([&](HexaController* h) { n += h->TypeHexa == Enums::TypeHexa::Mud; });
    return n;
  }
};

TEST_F(TileStateTest, MudSpreadsToOneNormalNeighbourPerTurn) {
  build(Picture({{"4_2", "1m"}}));
  board->CheckActionHexEveryTurn(false);
  EXPECT_EQ(mudCount(), 2);
  // A total of two does not say where the new mud appeared, so the neighbours are counted as well.
  int near = 0;
  for (HexaController* n : board->getAllNeighbor(4, 2, true, false))
    near += n->TypeHexa == Enums::TypeHexa::Mud;
  EXPECT_EQ(near, 1);
}

TEST_F(TileStateTest, MudWithoutNormalNeighboursDoesNotSpread) {
  // The mud tiles 4_2 and 3_2 touch each other, and every other neighbour of either is frozen:
  // 4_1, 4_3, 3_1, 5_1 and 5_2 around the first, 3_1, 3_3, 2_2, 2_3 and 4_3 around the second.
  // Neither frozen nor muddy tiles count as normal, so the mud has nowhere to go.
  build(Picture({{"4_2", "1m"},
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
  board->CheckActionHexEveryTurn(false);
  EXPECT_EQ(mudCount(), 2);
}

TEST_F(TileStateTest, ANewWallLastsTwoTurns) {
  build(Picture());
  board->initBlocker(4, 2, 4, 7);  // a new blocker lasts 2 turns whatever is asked
  HexBlocker* b = board->blockerAt(4, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->BlockBot);
  // The count for a side is stored at its number less one, so side 4 uses slot 3.
  EXPECT_EQ(b->listCheckTurnBlocker[3], 2);
  EXPECT_FLOAT_EQ(b->PictureAlpha(4), 1.0f);
  EXPECT_EQ(b->gameObject()->name(), "Blocker 4_2_4");
  // Each turn takes one off the count: 2 to 1 leaves the wall standing but fainter, 1 to 0 takes
  // it down.
  board->CheckActionHexEveryTurn(false);
  EXPECT_TRUE(b->BlockBot);
  EXPECT_FLOAT_EQ(b->PictureAlpha(4), 0.7f);
  board->CheckActionHexEveryTurn(false);
  EXPECT_FALSE(b->BlockBot);
  EXPECT_FLOAT_EQ(b->PictureAlpha(4), 0.0f);
  EXPECT_EQ(board->blockerAt(4, 2), b) << "the blocker stays for the next wall";
  // Another side of a cell with a blocker takes the caller's count; 0 puts up nothing.
  board->initBlocker(4, 2, 1, 3);
  EXPECT_EQ(b->listCheckTurnBlocker[0], 3);
  board->initBlocker(4, 2, 2, 0);
  EXPECT_FALSE(b->BlockTopRight);
}

TEST_F(TileStateTest, WallSetUpTextIgnoresWhatIsNotASide) {
  build(Picture());
  // This puts up the top wall first, so that BlockTop being false later shows that InitData drops
  // earlier walls.
  board->initBlocker(1, 1, 1, 2);
  HexBlocker* b = board->blockerAt(1, 1);
  // Split at the underscores, only 2 and 6 are sides. The other parts are skipped without ending
  // the reading, since 6 comes after x and 9.
  b->InitData(1, 1, "2_x_9_6_-1", 3);
  EXPECT_TRUE(b->BlockTopRight);
  EXPECT_TRUE(b->BlockTopLeft);
  EXPECT_FALSE(b->BlockTop || b->BlockBot || b->BlockBotLeft || b->BlockBotRight);
  b->InitData(1, 1, "garbage", 3);
  EXPECT_FALSE(b->HasAnyWall());
}

TEST_F(TileStateTest, AReusedTileComesBackCleanAndNormal) {
  build(Picture({{"0_0", "1m"}, {"1_0", "2f"}}));
  HexaController* mud = tile(0, 0);
  board->initBasic();  // a replay hands every tile back as it is
  step(2);
  HexaController* again =
      board->initHexa(0, 0, UtilitiesBoard::GetCellPosition(0, 0), 3, Enums::TypeHexa::Normal);
  HexaController* again2 =
      board->initHexa(1, 0, UtilitiesBoard::GetCellPosition(1, 0), 3, Enums::TypeHexa::Normal);
  // Either tile may be the one that was mud or frozen, so both are checked for leftovers.
  for (HexaController* h : {again, again2}) {
    EXPECT_EQ(h->TypeHexa, Enums::TypeHexa::Normal);
    EXPECT_FALSE(h->GoMud);
    EXPECT_FALSE(h->GoFreeze);
    EXPECT_TRUE(h->ImageVisible());
  }
  EXPECT_TRUE(again == mud || again2 == mud) << "the pool reuses its first free tiles";
}

}  // namespace
}  // namespace boardtest
