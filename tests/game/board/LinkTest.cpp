/*
 * Plays links with a simulated pointer on dealt pictures, from the press to the release or cancel.
 * A press starts the drag and gathers the tiles that can be reached in listHexaLinked. Moving over
 * tiles extends listHexaSelect, with a path search filling any gap, and updates the lines, the
 * shape, the damage preview and the heroes' glow. The release then turns three or more tiles into
 * a move or undoes the whole selection, and the calls recorded by the board show which of the two
 * happened.
 */
#include "BoardFixture.h"

namespace boardtest {
namespace {

class LinkTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // The damage values differ so that a preview total tells whose figure it was worked out from.
    hero1 = addHero(1, 10);
    hero2 = addHero(2, 20);
    hero3 = addHero(3, 30);
  }
  // Joins the link in list order, so comparing the text checks the order of the tiles as well as
  // which ones are in it.
  std::string selected() const {
    std::string out;
    for (HexaController* h : board->listHexaSelect)
      out += (out.empty() ? "" : " ") + h->GetTrace();
    return out;
  }
  TestFigure *hero1 = nullptr, *hero2 = nullptr, *hero3 = nullptr;
};

// Column 0 has six cells. 0_5 keeps its filler colour, so a press on 0_0 finds five linkable
// tiles.
const std::map<std::string, std::string> kColumn0 = {
    {"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}, {"0_3", "1"}, {"0_4", "1"}};

TEST_F(LinkTest, EnteringATileTwoAwayFillsTheGapByPathSearch) {
  build(Picture(kColumn0));
  press(0, 0);
  step(2);
  EXPECT_TRUE(board->isDragging);
  EXPECT_EQ(board->listHexaLinked.size(), 5u);
  moveTo(0, 2);
  EXPECT_EQ(selected(), "0_0 0_1 0_2");
  // There is one line per pair of consecutive tiles, so three tiles give two. The filled-in 0_1 is
  // also sent as a drag step of its own, which makes two sends for a single pointer move.
  EXPECT_EQ(board->pairsEffectLinked.size(), 2u);
  EXPECT_EQ(board->callsNamed("sendDown").size(), 1u);
  EXPECT_EQ(board->callsNamed("sendDrag").size(), 2u);
}

TEST_F(LinkTest, PathSearchFollowsTheColourAroundWalls) {
  // Colour 1 from 0_0 down to 0_1, then 1_1 and on to 2_2 either directly or round by 2_1.
  build(Picture({{"0_0", "1"}, {"0_1", "1"}, {"1_1", "1"}, {"2_1", "1"}, {"2_2", "1"}}));
  std::vector<HexaController*> path = board->getPathLinked(tile(0, 0), tile(2, 2));
  // A path leaves out its start and includes its target, which is also why a path from a tile to
  // itself is empty. The direct way wins over the one by 2_1 because it is a cell shorter.
  EXPECT_EQ(cellsOf(path), (Cells{{0, 1}, {1, 1}, {2, 2}}));
  wall(1, 1, 3, 2);  // between 1_1 and 2_2
  path = board->getPathLinked(tile(0, 0), tile(2, 2));
  EXPECT_EQ(cellsOf(path), (Cells{{0, 1}, {1, 1}, {2, 1}, {2, 2}}));
  // A tile of another colour is never on a path; with every way cut there is none.
  wall(2, 1, 4, 2);
  EXPECT_TRUE(board->getPathLinked(tile(0, 0), tile(2, 2)).empty());
  EXPECT_TRUE(board->getPathLinked(tile(0, 0), tile(0, 0)).empty());
}

TEST_F(LinkTest, PathSearchMayCrossMud) {
  build(Picture({{"0_0", "1"}, {"0_1", "1m"}, {"0_2", "1"}}));
  // The search passes through mud, although a press on mud is refused and isHaveMove does not
  // count mud as part of a move.
  EXPECT_EQ(cellsOf(board->getPathLinked(tile(0, 0), tile(0, 2))), (Cells{{0, 1}, {0, 2}}));
}

TEST_F(LinkTest, GoingBackOverTheLinkKeepsItsLengthAndMovesTilesToTheEnd) {
  build(Picture(kColumn0));
  press(0, 0);
  step(2);
  for (int y = 1; y <= 3; ++y)
    moveTo(0, y);
  ASSERT_EQ(selected(), "0_0 0_1 0_2 0_3");
  moveTo(0, 1);
  // The way back from 0_3 is 0_2, then 0_1, and each tile is taken from its place and put at the
  // end: first 0_0 0_1 0_3 0_2, then 0_0 0_3 0_2 0_1.
  EXPECT_EQ(selected(), "0_0 0_3 0_2 0_1");
  EXPECT_EQ(board->pairsEffectLinked.size(), 3u);  // the lines already drawn stay
  EXPECT_EQ(board->recentHex, tile(0, 1));
}

TEST_F(LinkTest, ThreeTilesMakeAMove) {
  build(Picture(kColumn0));
  link({{0, 0}, {0, 1}, {0, 2}});
  EXPECT_TRUE(board->isMoving);
  EXPECT_FALSE(board->AllowAction);
  EXPECT_FALSE(board->isDragging);
  ASSERT_FALSE(board->callsNamed("sendUp").empty());
  // The value sent with the release is 1 for a move and 0 for a cancelled link.
  EXPECT_EQ(board->callsNamed("sendUp").back().value, 1);
  // The preview came once the link had three tiles: 3 x 10.
  ASSERT_EQ(board->callsNamed("preview").size(), 1u);
  EXPECT_EQ(board->callsNamed("preview")[0].value, 30);
}

TEST_F(LinkTest, TwoTilesAreCancelledAndThePicturesRestored) {
  build(Picture(kColumn0));
  link({{0, 0}, {0, 1}});
  EXPECT_FALSE(board->isMoving);
  EXPECT_TRUE(board->AllowAction);
  EXPECT_TRUE(board->listHexaSelect.empty());
  EXPECT_TRUE(board->dicHexaInTurn.empty());
  EXPECT_EQ(board->callsNamed("sendUp").back().value, 0);
  EXPECT_EQ(hero1->channeling, 0);
  // A press changes pictures across the whole board, so every tile is checked and not just the two
  // that were linked.
  board->forEachTile([](HexaController* h) {
    EXPECT_EQ(h->ImageName(), std::to_string(h->Branch)) << h->GetTrace();
    EXPECT_FALSE(h->runShake);
  });
  EXPECT_TRUE(board->pairsEffectLinked.empty());
}

TEST_F(LinkTest, DraggingAboveTheBoardCancels) {
  build(Picture(kColumn0));
  press(0, 0);
  step(2);
  moveTo(0, 1);
  moveTo(0, 2);
  ASSERT_EQ(board->listHexaSelect.size(), 3u);
  // x stays on column 0, so only the height above LineCenter can cause the cancel.
  const qv::Vec2 above{worldOf(0, 0).x, board->LineCenter->position().y + 0.55f};
  moveTo(above);
  EXPECT_FALSE(board->isDragging);
  EXPECT_TRUE(board->listHexaSelect.empty());
  EXPECT_EQ(board->callsNamed("sendUp").back().value, 0);
  // The release that follows makes nothing.
  release(0, 0);
  EXPECT_FALSE(board->isMoving);
}

TEST_F(LinkTest, AnIsolatedTileShakesAndLinksNothing) {
  build(Picture({{"4_2", "1"}, {"0_0", "1"}}));
  press(4, 2);
  step(2);
  EXPECT_TRUE(board->listHexaLinked.empty());
  EXPECT_TRUE(tile(4, 2)->runShake);
  EXPECT_EQ(tile(4, 2)->ImageName(), "1_2");
  EXPECT_EQ(tile(5, 2)->ImageName(), std::to_string(tile(5, 2)->Branch) + "_1");
  // 0_0 has the right colour but is not connected, and 5_2 is a neighbour of another colour, so
  // neither may join.
  moveTo(0, 0);
  moveTo(5, 2);
  EXPECT_EQ(board->listHexaSelect.size(), 1u);
  release(4, 2);
  EXPECT_FALSE(board->isMoving);
}

TEST_F(LinkTest, PressesAreRefusedWhileLockedOrOnMud) {
  build(Picture({{"0_0", "1m"}, {"0_1", "1"}, {"0_2", "1"}}));
  press(0, 0);
  EXPECT_FALSE(board->isDragging);
  // Each refused press is released before the next, so that every attempt is a fresh press.
  release(0, 0);
  board->SetAllowAction(false);
  press(0, 1);
  EXPECT_FALSE(board->isDragging);
  release(0, 1);
  board->SetAllowAction(true);
  board->isMoving = true;
  press(0, 1);
  EXPECT_FALSE(board->isDragging);
  // Recorded calls add up over the test, so this one check covers all three refusals: mud, locked
  // input and a move in progress.
  EXPECT_TRUE(board->callsNamed("sendDown").empty());
}

TEST_F(LinkTest, DirectionStepsFollowThePointerTravel) {
  build(Picture(kColumn0));
  press(0, 0);
  step(2);
  // Travel straight down by one column spacing, between tiles: the bottom neighbour is taken.
  const qv::Vec2 start = board->stepPosDrag;
  board->SetPointerWorld({start.x + 0.01f, start.y - GameStatic::ScaleTile * 0.9f - 0.01f});
  step(1);
  EXPECT_EQ(selected(), "0_0 0_1");
  // Less than a spacing since the new head: nothing.
  board->SetPointerWorld({board->stepPosDrag.x, board->stepPosDrag.y - 0.3f});
  step(1);
  EXPECT_EQ(selected(), "0_0 0_1");
}

TEST_F(LinkTest, PreviewValuesEveryColourWithTheLinkedFiguresDamage) {
  build(Picture({{"0_0", "1"},
                 {"1_0", "1"},
                 {"2_0", "1"},
                 {"3_0", "1"},
                 {"4_0", "1"},
                 {"4_1", "2"},
                 {"4_2", "3"},
                 {"4_3", "2"}}));
  link({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  // Before the release ate it: the last preview had the column of 4_0 as its shape.
  ASSERT_FALSE(board->callsNamed("preview").empty());
  // Each counted tile is worth 10, the damage of the linked colour's hero, whatever its own
  // colour: 5 + 2 + 1 tiles give 80. With each hero's own damage the total would be 50 + 40 + 30 =
  // 120.
  EXPECT_EQ(board->callsNamed("preview").back().value, 5 * 10 + 2 * 10 + 1 * 10);
  EXPECT_EQ(board->currentTypeShapeSkill, Enums::TypeShapeSkill::Vertial);
  EXPECT_EQ(board->CountInTurn(1), 5);
  EXPECT_EQ(board->CountInTurn(2), 2);
  EXPECT_EQ(board->CountInTurn(3), 1);
  EXPECT_FLOAT_EQ(GameStatic::RatioShakeHexagon, 0.01f);
}

TEST_F(LinkTest, GlowFollowsTheColoursOfTheEatenSet) {
  build(Picture({{"0_0", "1"},
                 {"1_0", "1"},
                 {"2_0", "1"},
                 {"3_0", "1"},
                 {"4_0", "1"},
                 {"4_1", "2"},
                 {"4_2", "3"}}));
  press(0, 0);
  step(2);
  // Five tiles give the column shape, and the head on 4_0 brings 4_1 and 4_2 into the eaten set.
  // That is how heroes 2 and 3 come to glow although only colour 1 is linked. The release is left
  // out so that the drag can still be cancelled below.
  for (auto [x, y] : Cells{{1, 0}, {2, 0}, {3, 0}, {4, 0}})
    moveTo(x, y);
  EXPECT_EQ(hero1->channeling, 1);
  EXPECT_EQ(hero2->channeling, 1);
  EXPECT_EQ(hero3->channeling, 1);
  board->cancelDrag(true, false, true);
  EXPECT_EQ(hero1->channeling + hero2->channeling + hero3->channeling, 0);
  EXPECT_EQ(hero1->gauge.showHealth, 0);  // no target set: nothing to restore
}

TEST_F(LinkTest, TutorialStepsRestrictPressAndRelease) {
  build(Picture({{"1_2", "1"}, {"1_1", "1"}, {"1_0", "1"}, {"0_0", "1"}}));
  board->stepTutorial = 2;
  press(0, 0);
  EXPECT_FALSE(board->isDragging);
  release(0, 0);
  // Four tiles would be enough for a move in normal play, so it is the tutorial step that holds
  // this one back.
  link({{1, 2}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_FALSE(board->isMoving);  // fewer than 9 tiles
  EXPECT_TRUE(board->callsNamed("removeStepTutorial").empty());
  board->stepTutorial = 1;
  build(Picture({{"3_2", "1"}, {"3_1", "1"}, {"3_0", "1"}}));
  link({{3, 2}, {3, 1}, {3, 0}});
  EXPECT_TRUE(board->isMoving);
  EXPECT_EQ(board->callsNamed("removeStepTutorial").size(), 1u);
}

}  // namespace
}  // namespace boardtest
