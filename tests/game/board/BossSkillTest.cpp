/*
 * Drives the boss's skills through ActiveSkill on boards built from text pictures, then steps the
 * clock and checks tiles, damage, pooled effects and whose turn it is. A test sets up the board
 * and the skill data first, since ActiveSkill does part of its work at once and the rest over
 * time. Flying effects land within 0.55 seconds and the boss's callback, counted in nextTurns,
 * follows about one second after the skill starts. When the board is left without a link, it is
 * reshuffled before the player may act again.
 */
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "BoardFixture.h"

namespace boardtest {
namespace {

class BossSkillTest : public BoardFixture {
 protected:
  // The base set-up comes first because the figures are added to the fixture it prepares. The
  // callback is emptied once it has run, so a test that uses a second skill must set it again.
  void SetUp() override {
    BoardFixture::SetUp();
    hero = addHero(1);
    boss = addBoss();
    boss->HandleCallback = [this] { ++nextTurns; };
  }
  // Answers every skill id with the same data. The lambda copies the values because the board
  // calls it after this function has returned. An inactive skill stands for a failed chance roll.
  void useSkill(bool active, int damage, int turnRemain = 0) {
    board->skillData = [=](int32_t) {
      DataSkill d;
      d.IsActive = active;
      d.Damage = damage;
      d.TurnRemain = turnRemain;
      return d;
    };
  }
  int count(Enums::TypeHexa type) const {
    int n = 0;
    board->forEachTile([&](HexaController* h) { n += h->TypeHexa == type; });
    return n;
  }
  // Every tile frozen (the picture's colours, no two neighbours alike: no link), but the cells
  // given, which keep their tokens.
  static std::string frozenPicture(const std::map<std::string, std::string>& normal) {
    // Text lines are rows and tokens are columns, so the keys in normal have the form "x_y",
    // counted from the top left.
    std::istringstream in(BoardFixture::Picture());
    std::string out, line;
    int y = 0;
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      std::string cell;
      for (int x = 0; cells >> cell; ++x) {
        auto it = normal.find(std::to_string(x) + "_" + std::to_string(y));
        // A listed cell takes its own token, "-" stays a missing cell, and any other token gets
        // the frozen mark, so "5" becomes "5f".
        out += (x ? " " : "") + (it != normal.end() ? it->second : cell == "-" ? cell : cell + "f");
      }
      out += "\n";
      ++y;
    }
    return out;
  }
  TestFigure* hero = nullptr;
  TestFigure* boss = nullptr;
  int nextTurns = 0;
};

TEST_F(BossSkillTest, ASkillThatLeavesNoLinkReshufflesTheBoardBeforeHandingItBack) {
  build(Picture());
  ASSERT_FALSE(board->isHaveMove());
  // Locked first, so that a later true can only come from the end of the skill.
  board->SetAllowAction(false);
  board->ActiveSkill(boss, 0);
  EXPECT_FALSE(board->AllowAction) << "no link to make: the board is shuffled first";
  stepSeconds(6.0);
  EXPECT_TRUE(board->isHaveMove());
  EXPECT_TRUE(board->AllowAction);
}

TEST_F(BossSkillTest, NormalAttackDealsTheDamageRoundedDown) {
  // One link on the board (column 0), so the turn is handed straight back.
  build(Picture({{"0_0", "1"}, {"0_1", "1"}, {"0_2", "1"}}));
  // The normal attack takes its damage from the figure, so no skill data is set here.
  boss->bossDamage = 12.7f;
  board->SetAllowAction(false);
  board->ActiveSkill(boss, 0);
  EXPECT_EQ(board->OpponentDamageInTurn, 12);
  EXPECT_TRUE(boss->showDamage);
  EXPECT_EQ(boss->shots, 1);
  EXPECT_TRUE(board->AllowAction);
  // Steps to 0.95 and then 1.05 seconds, to pin the callback to the one-second mark from both
  // sides.
  stepSeconds(0.95);
  EXPECT_EQ(nextTurns, 0);
  stepSeconds(0.1);
  EXPECT_EQ(nextTurns, 1);
  EXPECT_FALSE(boss->HandleCallback) << "cleared after running";
}

TEST_F(BossSkillTest, FreezeAndMudCoverOneFreeTileAfterTheFlight) {
  struct Case {
    int skill;
    Enums::TypeHexa state;
  };
  for (Case c : {Case{1, Enums::TypeHexa::Freeze}, Case{2, Enums::TypeHexa::Mud}}) {
    // One tile is frozen from the start, so the tests below compare with a count taken before the
    // skill rather than with zero.
    build(Picture({{"4_2", "1f"}}));
    nextTurns = 0;
    boss->shots = 0;
    // The first pass has used up the callback, and the counters still hold its results, so each
    // pass sets them afresh.
    boss->HandleCallback = [this] { ++nextTurns; };
    board->calls.clear();
    useSkill(true, 0);
    const int before = count(c.state);
    board->ActiveSkill(boss, c.skill);
    EXPECT_EQ(count(c.state), before) << "the ball is still flying";
    stepSeconds(0.55);
    EXPECT_EQ(count(c.state), before + 1) << c.skill;
    EXPECT_EQ(boss->shots, 0) << "no damage, no projectile";
    EXPECT_FALSE(boss->showDamage);
    EXPECT_EQ(board->callsNamed("sound:Boss_Skill").size(), 1u);
    stepSeconds(0.5);
    EXPECT_EQ(nextTurns, 1);
  }
}

TEST_F(BossSkillTest, AFailedChanceRollStillDealsDamageAndEnds) {
  build(Picture());
  // The roll fails but the damage is 25: no tile is frozen, yet the hit, its projectile and the
  // sound still happen.
  useSkill(false, 25);
  board->ActiveSkill(boss, 1);
  stepSeconds(0.6);
  EXPECT_EQ(count(Enums::TypeHexa::Freeze), 0);
  EXPECT_EQ(board->OpponentDamageInTurn, 25);
  EXPECT_EQ(boss->shots, 1);
  EXPECT_TRUE(boss->showDamage);
  EXPECT_EQ(board->callsNamed("sound:Boss_Skill").size(), 1u);
  stepSeconds(0.5);
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, FreezeGivesUpWhenNoTileIsFree) {
  std::map<std::string, std::string> all;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < UtilitiesBoard::GetMaxGridYByGridX(x); ++y)
      all[std::to_string(x) + "_" + std::to_string(y)] = (x + y) % 2 ? "2f" : "3m";
  build(Picture(all));
  useSkill(true, 5);
  board->ActiveSkill(boss, 1);
  stepSeconds(0.6);
  // No ice ball is taken from the pool when there is nowhere to throw it, and the turn goes on
  // with the damage alone.
  EXPECT_EQ(pool->CountOf(NamePrefabConfig::IceBall), 0u);
  EXPECT_EQ(board->OpponentDamageInTurn, 5);
  stepSeconds(0.5);
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, BlastIsDamageOnly) {
  build(Picture());
  useSkill(true, 40);
  board->ActiveSkill(boss, 3);
  EXPECT_EQ(board->OpponentDamageInTurn, 40);
  EXPECT_EQ(boss->shots, 1);
  // Unlike the normal attack, the blast fires its shot without setting showDamage.
  EXPECT_FALSE(boss->showDamage);
  stepSeconds(1.05);
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, WallSkillPutsUpATwoTurnWall) {
  build(Picture());
  // The data gives zero remaining turns, yet the wall below is expected to stand for two.
  useSkill(true, 0, 0);
  board->ActiveSkill(boss, 4);
  int walls = 0;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 6; ++y)
      if (HexBlocker* b = board->blockerAt(x, y))
        for (int i = 0; i < 6; ++i)
          if (b->listCheckTurnBlocker[size_t(i)] > 0) {
            ++walls;
            EXPECT_EQ(b->listCheckTurnBlocker[size_t(i)], 2);
          }
  // The wall is stored on one side of one cell only, not repeated on the neighbour that shares the
  // edge.
  EXPECT_EQ(walls, 1);
  stepSeconds(1.05);
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, WallPositionsNameRealNeighbours) {
  build(Picture());
  // The position is drawn at random, so many draws are needed to reach the edges of the board. A
  // draw may also find no place, which is allowed.
  for (int i = 0; i < 300; ++i) {
    std::optional<std::string> pos = board->getPosGenarateHexBlocker();
    if (!pos) continue;
    int x, y, d;
    ASSERT_EQ(std::sscanf(pos->c_str(), "%d_%d_%d", &x, &y, &d), 3);
    ASSERT_TRUE(d >= 0 && d < 6);
    std::optional<std::string> cell;
    // Directions run clockwise from the top, 0 to 5. For example "4_2_1" means the top-right side
    // of 4_2, whose neighbour there is 5_1.
    switch (d) {
      case 0:
        cell = board->getPosCellTopMid(x, y);
        break;
      case 1:
        cell = board->getPosCellTopRight(x, y);
        break;
      case 2:
        cell = board->getPosCellBotRight(x, y);
        break;
      case 3:
        cell = board->getPosCellBotMid(x, y);
        break;
      case 4:
        cell = board->getPosCellBotLeft(x, y);
        break;
      default:
        cell = board->getPosCellTopLeft(x, y);
        break;
    }
    EXPECT_TRUE(cell.has_value()) << *pos;
  }
}

TEST_F(BossSkillTest, HealEatsThreeToSixTilesAndRefills) {
  build(Picture({{"0_0", "1m"}}));
  // The side is given counting from one, so side 1 is entry 0 in listCheckTurnBlocker. Its two
  // turns must read 1 after the refill.
  board->initBlocker(4, 2, 1, 2);
  board->isMoving = false;
  board->ActiveSkill(boss, 10000);
  EXPECT_TRUE(board->isMoving);
  const int taken = board->countHextRemove;
  EXPECT_GE(taken, 3);
  EXPECT_LE(taken, 6);
  // Taken tiles leave their cells at once; none is the mud tile.
  EXPECT_EQ(tile(0, 0)->TypeHexa, Enums::TypeHexa::Mud);
  // Counted before any time passes, while the taken cells are still empty; the refill would hide
  // them.
  int empty = 0;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < UtilitiesBoard::GetMaxGridYByGridX(x); ++y)
      empty += tile(x, y) == nullptr;
  EXPECT_EQ(empty, taken);
  // The time limit ends the loop if the refill never finishes, so the test fails rather than
  // hangs.
  while (board->isMoving && now() < 8)
    step(1);
  // Each tile heals 50, so three tiles give 150 and six give 300.
  EXPECT_EQ(boss->gauge.buffed, 50 * taken);
  EXPECT_EQ(boss->healShown, 50 * taken);
  // The refill ran the end of turn: the wall counted down and the mud spread.
  EXPECT_EQ(board->blockerAt(4, 2)->listCheckTurnBlocker[0], 1);
  EXPECT_GE(count(Enums::TypeHexa::Mud), 2);
  stepSeconds(1.1);
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, UnknownSkillIdOnlyEndsTheTurn) {
  build(Picture());
  const std::string before = picture();
  // An id with no skill behind it still has to end the turn, or the battle would wait forever.
  board->ActiveSkill(boss, 77);
  stepSeconds(1.05);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(boss->shots, 0);
  EXPECT_TRUE(board->callsNamed("sound:Boss_Skill").empty());
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, MudThatTakesTheLastLinkReshufflesOnceTheClodHasLanded) {
  // The only free tiles are the one link's: the mud lands on one of them.
  build(frozenPicture({{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1"}}));
  ASSERT_TRUE(board->isHaveMove());
  useSkill(true, 0);
  board->SetAllowAction(false);
  board->ActiveSkill(boss, 2);
  EXPECT_EQ(pool->CountInUse(NamePrefabConfig::AppearImagePrefab), 0u)
      << "while the clod flies the link still stands: no check yet";
  // The mud takes one of the three free tiles, and the two left are too few for a link.
  stepSeconds(0.55);
  ASSERT_EQ(count(Enums::TypeHexa::Mud), 1);
  EXPECT_FALSE(board->isHaveMove());
  EXPECT_FALSE(board->AllowAction);
  EXPECT_EQ(pool->CountInUse(NamePrefabConfig::AppearImagePrefab), 1u) << "the no-move notice";
  EXPECT_TRUE(board->Reshuffling());
  stepSeconds(4.0);
  EXPECT_TRUE(board->isHaveMove());
  EXPECT_TRUE(board->AllowAction);
  // The reshuffle must not hand over the turn a second time.
  EXPECT_EQ(nextTurns, 1);
}

TEST_F(BossSkillTest, TheHealChecksForALinkOnlyOnceItsRefillHasLanded) {
  // The heal takes the board's only link; the refill brings a new one (colour 1 is the only
  // colour of the party). No notice may show on the way.
  build(Picture({{"4_1", "1"}, {"4_2", "1"}, {"4_3", "1"}}));
  // Replaces the random choice of tiles with exactly the three that form the link, so the board
  // surely has no move until it refills.
  board->healTiles = [] {
    qv::rules::CellList cells;
    cells.push({4, 1});
    cells.push({4, 2});
    cells.push({4, 3});
    return cells;
  };
  board->ActiveSkill(boss, 10000);
  size_t notices = 0;
  while ((board->isMoving || board->Reshuffling()) && now() < 8) {
    step(1);
    // The highest count over all steps is kept, because a notice that came and went would not show
    // at the end.
    notices = std::max(notices, pool->CountInUse(NamePrefabConfig::AppearImagePrefab));
  }
  EXPECT_EQ(notices, 0u);
  EXPECT_TRUE(board->isHaveMove());
  EXPECT_EQ(boss->gauge.buffed, 150);
  stepSeconds(1.1);
  EXPECT_EQ(nextTurns, 1);
  EXPECT_TRUE(board->AllowAction);
}

}  // namespace
}  // namespace boardtest
