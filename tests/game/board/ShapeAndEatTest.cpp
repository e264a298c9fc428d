#include <algorithm>

#include "BoardFixture.h"
#include "game/board/AppearImage.h"

namespace boardtest {
namespace {

class ShapeTest : public BoardFixture {};

std::string traces(const std::vector<HexaController*>& list) {
  std::string out;
  for (HexaController* h : list)
    out += (out.empty() ? "" : " ") + h->GetTrace();
  return out;
}

TEST_F(ShapeTest, CellsOfTheThreeShapesAtEvenAndOddHeads) {
  build(Picture());
  struct Case {
    int x, y;
    Enums::TypeShapeSkill shape;
    const char* cells;
  };
  const Case cases[] = {
      {4, 2, Enums::TypeShapeSkill::Horizontal,
       "0_2 1_2 1_1 2_2 3_2 3_1 4_2 5_2 5_1 6_2 7_2 7_1 8_2"},
      {3, 0, Enums::TypeShapeSkill::Horizontal,
       "0_0 0_1 1_0 2_0 2_1 3_0 4_0 4_1 5_0 6_0 6_1 7_0 8_0 8_1"},
      {4, 0, Enums::TypeShapeSkill::Horizontal, "0_0 1_0 2_0 3_0 4_0 5_0 6_0 7_0 8_0"},
      {5, 4, Enums::TypeShapeSkill::Horizontal,
       "0_4 0_5 1_4 2_4 2_5 3_4 4_4 4_5 5_4 6_4 6_5 7_4 8_4 8_5"},
      {4, 2, Enums::TypeShapeSkill::Vertial, "4_0 4_1 4_2 4_3 4_4 4_5"},
      {1, 2, Enums::TypeShapeSkill::Vertial, "1_0 1_1 1_2 1_3 1_4"},
      {4, 2, Enums::TypeShapeSkill::HorAndVer,
       "0_2 1_2 1_1 2_2 3_2 3_1 4_2 5_2 5_1 6_2 7_2 7_1 8_2 4_0 4_1 4_3 4_4 4_5"},
  };
  for (const Case& c : cases) {
    HexaController* head = tile(c.x, c.y);
    std::vector<HexaController*> list;
    if (c.shape == Enums::TypeShapeSkill::Horizontal) list = board->getListHorizontal(head);
    if (c.shape == Enums::TypeShapeSkill::Vertial) list = board->getListVertical(head);
    if (c.shape == Enums::TypeShapeSkill::HorAndVer)
      list = board->getListHorizontalAndVertical(head);
    EXPECT_EQ(traces(list), c.cells) << c.x << "_" << c.y << " shape " << int(c.shape);
  }
}

TEST_F(ShapeTest, ShapeFollowsTheLinkLengthColumnBeforeRow) {
  // Colour 1 along row 0: 0_0 1_0 2_0 ... 8_0 zig-zags through odd columns' row 0.
  std::map<std::string, std::string> row0;
  for (int x = 0; x < 9; ++x)
    row0[std::to_string(x) + "_0"] = "1";
  build(Picture(row0));
  addHero(1);
  press(0, 0);
  step(2);
  const Enums::TypeShapeSkill expected[] = {
      Enums::TypeShapeSkill::None,       Enums::TypeShapeSkill::None,
      Enums::TypeShapeSkill::None,       Enums::TypeShapeSkill::Vertial,
      Enums::TypeShapeSkill::Vertial,    Enums::TypeShapeSkill::Horizontal,
      Enums::TypeShapeSkill::Horizontal, Enums::TypeShapeSkill::HorAndVer};
  board->currentTypeShapeSkill = Enums::TypeShapeSkill::None;
  for (int x = 1; x < 9; ++x) {
    moveTo(x, 0);
    EXPECT_EQ(board->currentTypeShapeSkill, expected[x - 1]) << "length " << x + 1;
    EXPECT_EQ(board->listHexaSkill.empty(), x + 1 < 5) << "length " << x + 1;
  }
  // Nine tiles with the head on 8_0: row band of row 0 plus column 8.
  EXPECT_EQ(traces(board->listHexaSkill),
            "0_0 1_0 2_0 3_0 4_0 5_0 6_0 7_0 8_0 8_1 8_2 8_3 8_4 8_5");
  EXPECT_TRUE(board->effectShapeSkill1);
  EXPECT_TRUE(board->effectShapeSkill2);
}

TEST_F(ShapeTest, EatenSetCountsNeitherFrozenNorMudTiles) {
  build(Picture({{"0_0", "1"},
                 {"1_0", "1"},
                 {"2_0", "1f"},
                 {"3_0", "1"},
                 {"4_0", "1"},
                 {"4_1", "2m"},
                 {"4_2", "2"},
                 {"4_3", "3f"}}));
  addHero(1);
  addHero(2);
  addHero(3);
  press(0, 0);
  step(2);
  for (auto [x, y] : Cells{{1, 0}, {2, 0}, {3, 0}, {4, 0}})
    moveTo(x, y);
  const std::vector<HexaController*> eaten = board->mergeToFinalList();
  EXPECT_EQ(traces(eaten), "0_0 1_0 2_0 3_0 4_0 4_1 4_2 4_3 4_4 4_5");
  EXPECT_EQ(board->CountInTurn(1), 4);
  EXPECT_EQ(board->CountInTurn(2), 1);
  EXPECT_EQ(board->CountInTurn(3), 0);
}

class EatTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    hero = addHero(1, 10);
  }
  TestFigure* hero = nullptr;
};

TEST_F(EatTest, TimelineOfAThreeTileMove) {
  build(Picture({{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}}));
  press(0, 3);
  step(2);
  moveTo(0, 4);
  moveTo(0, 5);
  const double released = now();
  release(0, 5);
  // Each frame: when a cell emptied, and when the attack came.
  std::vector<double> removals;
  int removed = board->countHextRemove;
  std::vector<size_t> flashesAtAttack;
  double attack = -1;
  size_t calls = 0;
  while (now() < released + 3) {
    step(1);
    if (board->countHextRemove != removed) {
      removed = board->countHextRemove;
      removals.push_back(now() - released);
    }
    auto attacks = board->callsNamed("checkHeroAttack");
    if (attacks.size() != calls) {
      calls = attacks.size();
      attack = attacks.back().time - released;
      flashesAtAttack.push_back(pool->CountInUse(NamePrefabConfig::EffectAbsorbAttackOf(1)));
    }
  }
  // The first tile goes in the release itself; the next two 0.08 s apart.
  ASSERT_EQ(board->countHextRemove, 3);
  ASSERT_EQ(removals.size(), 2u);
  EXPECT_NEAR(removals[0], 0.08, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(removals[1], 0.16, 1.0 / 60 + 1e-6);
  ASSERT_EQ(calls, 1u);
  // The attack waits for the last orb: its flash is the third one made.
  EXPECT_GT(attack, 0.16 + 0.1);
  EXPECT_EQ(flashesAtAttack[0], 3u);
  EXPECT_EQ(hero->attacks, 1);
  EXPECT_EQ(hero->countPiece, 3);
  EXPECT_TRUE(hero->showDamage);
  // No praise for three tiles.
  EXPECT_EQ(pool->CountOf(NamePrefabConfig::AppearImagePrefab), 0u);
}

TEST_F(EatTest, RefillStartsOneSecondAfterTheAttack) {
  build(Picture({{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}}));
  link({{0, 3}, {0, 4}, {0, 5}});
  ASSERT_TRUE(board->isMoving);
  while (board->callsNamed("checkHeroAttack").empty() && now() < 5)
    step(1);
  const double attack = board->callsNamed("checkHeroAttack")[0].time;
  stepSeconds(attack + 0.98 - now());
  EXPECT_EQ(tile(0, 5), nullptr) << "still waiting";
  stepSeconds(attack + 1.0 + 2.0 / 60 - now());
  // The column fell three rows and three new tiles came in above.
  for (int y = 0; y < 6; ++y)
    EXPECT_NE(tile(0, y), nullptr) << y;
  EXPECT_TRUE(settle());
  EXPECT_FALSE(board->isMoving);
}

TEST_F(EatTest, FrozenTileInTheLinkStaysAndIsNotCounted) {
  build(Picture({{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1f"}}));
  HexaController* frozen = tile(0, 5);
  link({{0, 3}, {0, 4}, {0, 5}});
  while (board->callsNamed("checkHeroAttack").empty() && now() < 5)
    step(1);
  EXPECT_EQ(hero->countPiece, 2);
  EXPECT_EQ(board->countHextRemove, 3);
  EXPECT_EQ(frozen->TypeHexa, Enums::TypeHexa::Normal);
  stepSeconds(1.1);  // the ice's disappear animation ends; the board settles
  EXPECT_FALSE(frozen->GoFreeze);
  // It kept its cell: the two cells above it were refilled.
  EXPECT_EQ(tile(0, 5), frozen) << picture();
  EXPECT_NE(tile(0, 4), nullptr);
  EXPECT_NE(tile(0, 3), nullptr);
}

TEST_F(EatTest, MudNextToALinkTileIsWashedAwayWithItsTile) {
  build(Picture({{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}, {"1_4", "2m"}}));
  HexaController* mud = tile(1, 4);
  link({{0, 3}, {0, 4}, {0, 5}});
  step(1);
  EXPECT_EQ(mud->TypeHexa, Enums::TypeHexa::Mud) << "stays mud while the cover vanishes";
  stepSeconds(0.6);
  EXPECT_EQ(tile(1, 4) == mud, false);
  EXPECT_EQ(board->countHextRemove, 4);
  EXPECT_TRUE(settle());
  EXPECT_NE(tile(1, 4), nullptr);  // refilled
}

TEST_F(EatTest, ShapeCellsAreEatenTogetherAfterTheLightsAndPraiseShows) {
  // Seven colour-1 tiles along row 0: the shape is the row band of row 0 (head 6_0).
  std::map<std::string, std::string> cells;
  for (int x = 0; x < 7; ++x)
    cells[std::to_string(x) + "_0"] = "1";
  build(Picture(cells));
  press(0, 0);
  step(2);
  for (int x = 1; x < 7; ++x)
    moveTo(x, 0);
  ASSERT_EQ(board->currentTypeShapeSkill, Enums::TypeShapeSkill::Horizontal);
  const size_t band = board->listHexaSkill.size();
  ASSERT_EQ(band, 9u);  // even head, row 0: one cell per column
  const double released = now();
  release(6, 0);
  // Link tiles at 0, 0.08, ... 0.48; lights after 0.56; the two band cells left (7_0, 8_0)
  // go together at 0.64.
  stepSeconds(0.62);
  EXPECT_EQ(board->countHextRemove, 7);
  EXPECT_EQ(pool->CountInUse(NamePrefabConfig::BlueLightJump), 2u);  // left and right
  stepSeconds(0.05);
  EXPECT_EQ(board->countHextRemove, 9);
  EXPECT_LT(now() - released, 0.7);
  // t = 7 + 9 = 16.
  ASSERT_EQ(pool->CountOf(NamePrefabConfig::AppearImagePrefab), 1u);
  AppearImage* praise = nullptr;
  for (const auto& go : qv::SceneManager::current().objects())
    if (go && go->name() == NamePrefabConfig::AppearImagePrefab)
      praise = go->getComponent<AppearImage>();
  ASSERT_NE(praise, nullptr);
  EXPECT_EQ(praise->SpriteName(), "text_16-20");
}

TEST_F(EatTest, ShapeOverLinkedCellsOnlyAttacksAfterTheExtraWait) {
  // The link fills column 0 (six tiles? no: five tiles give the column shape), so the shape
  // holds only the link's own cells plus the rest of column 0.
  build(Picture(
      {{"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}, {"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}}));
  press(0, 0);
  step(2);
  for (int y = 1; y < 5; ++y)
    moveTo(0, y);
  // Add 0_5 last: the shape (column 0) is now entirely inside the link.
  moveTo(0, 5);
  ASSERT_EQ(board->listHexaSelect.size(), 6u);
  const double released = now();
  release(0, 5);
  while (board->callsNamed("checkHeroAttack").empty() && now() < released + 3)
    step(1);
  ASSERT_EQ(board->callsNamed("checkHeroAttack").size(), 1u);
  // Six tiles (0.48 s), the lights (0.08 s) and the empty shape's wait (0.08 s): 0.64 s.
  EXPECT_NEAR(board->callsNamed("checkHeroAttack")[0].time - released, 0.64, 2.0 / 60);
  EXPECT_EQ(pool->CountOf(NamePrefabConfig::AppearImagePrefab), 0u);
}

TEST(PraiseTable, Bounds) {
  const std::pair<int, const char*> cases[] = {{6, ""},
                                               {7, "text_7-9"},
                                               {9, "text_7-9"},
                                               {10, "text_10-12"},
                                               {13, "text_13-15"},
                                               {16, "text_16-20"},
                                               {20, "text_16-20"},
                                               {21, "text_21"}};
  for (auto [t, sprite] : cases)
    EXPECT_EQ(GameLogicBasic::PraiseSprite(t), sprite) << t;
}

}  // namespace
}  // namespace boardtest
