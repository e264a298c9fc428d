// The boss's side of a battle: its answers to a hit, its skills on the board, the deaths and the
// endings; and the one move check after its action, on the settled board.
#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace rulestest {
namespace {

using rules::EventType;

// The node number chooses the boss, and with it the answer a test is about. The board and the
// first refill are laid by hand, so what follows the link can be stated in advance.
class BattleBossTest : public ::testing::Test {
 protected:
  // Node `node` on a board of the picture with the cells given, and a spare link in column 8.
  rules::Battle startOn(int node, std::map<std::string, std::string> cells,
                        std::vector<int> colours = {}, uint64_t seed = 1) {
    // emplace leaves a cell alone if the caller has already given it, so a test's own cells in
    // column 8 win over the spare link.
    cells.emplace("8_3", "5");
    cells.emplace("8_4", "5");
    cells.emplace("8_5", "5");
    rules::BattleSetup setup = SetupOf(node, seed);
    setup.firstBoard = BoardOf(Picture(cells));
    setup.scriptedColours = std::move(colours);
    auto battle = rules::Battle::start(records_, setup);
    // EXPECT rather than ASSERT, because this function returns a value.
    EXPECT_TRUE(battle) << battle.refusal().message;
    return std::move(battle).value();
  }
  // Asks has() before tile(), so cells without a tile are skipped. The comparison yields a bool,
  // which adds 0 or 1.
  static int count(const rules::Board& b, Enums::TypeHexa state) {
    int n = 0;
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < rules::HexGrid::height(x); ++y)
        n += b.has(x, y) && b.tile(x, y).state == state;
    return n;
  }
  const rules::Records records_ = TestRecords();
  // The bottom three cells of column 0. link0 below paints them in colour 1, so the two have to
  // change together.
  const rules::Link column0 = LinkOf({{0, 3}, {0, 4}, {0, 5}});
  const std::map<std::string, std::string> link0 = {{"0_3", "1"}, {"0_4", "1"}, {"0_5", "1"}};
};

TEST_F(BattleBossTest, TheNormalAttackHitsThePlayerAndTheCounterCountsEveryHit) {
  rules::Battle b = startOn(10, link0, {2, 3, 4});
  const auto move = b.apply(column0);
  ASSERT_TRUE(move);
  const auto action = EventsOf(*move, EventType::BossAction);
  ASSERT_EQ(action.size(), 1u);
  EXPECT_EQ(action[0].value, 0) << "its normal attack";
  const auto hit = EventsOf(*move, EventType::PlayerHit);
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0].value, 5);
  EXPECT_EQ(b.playerHp(), 495);
  EXPECT_EQ(b.playerMaxHp(), 500);
  // The hit raised the counter to 1. The threshold of 9999 is far off, which is why this boss
  // answers with its normal attack.
  EXPECT_EQ(b.currentBoss().counter, 1);
  EXPECT_EQ(b.currentBoss().threshold, 9999);
}

TEST_F(BattleBossTest, SkillsOnTheBoard) {
  {
    rules::Battle b = startOn(15, link0, {2, 3, 4});
    // The test checks the difference, not the total, so ice already on the board would not disturb
    // it.
    const int before = count(b.board(), Enums::TypeHexa::Freeze);
    const auto move = b.apply(column0);
    ASSERT_TRUE(move);
    EXPECT_EQ(EventsOf(*move, EventType::TileFrozen).size(), 1u);
    EXPECT_EQ(count(b.board(), Enums::TypeHexa::Freeze), before + 1);
    EXPECT_EQ(b.currentBoss().counter, 0) << "back to 0 after a skill";
  }
  {
    rules::Battle b = startOn(16, link0, {2, 3, 4});
    const auto move = b.apply(column0);
    ASSERT_TRUE(move);
    const auto walls = EventsOf(*move, EventType::WallPlaced);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].extra, 2) << "a cell's first wall lasts 2 turns, whatever turn_remain says";
    // Counts the walls of the whole board, so a second wall anywhere would fail here.
    EXPECT_EQ(rules::BoardPicture::walls(b.board()).size(), 1u);
  }
  {
    rules::Battle b = startOn(17, link0, {2, 3, 4});
    ASSERT_TRUE(b.apply(column0));
    // 500 less 30, so nothing else hurt the player during this move.
    EXPECT_EQ(b.playerHp(), 470) << "the blast's damage";
  }
}

TEST_F(BattleBossTest, HealEatsThreeToSixTilesAndTheBoardRefillsBeforeTheMoveCheck) {
  // The number of tiles healed from varies, so several seeds are tried and everything below is
  // worked out from the number found.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    rules::Battle b = startOn(14, link0, {2, 3, 4}, seed);
    const auto move = b.apply(column0);
    ASSERT_TRUE(move);
    const auto taken = EventsOf(*move, EventType::HealTaken);
    ASSERT_GE(taken.size(), 3u);
    ASSERT_LE(taken.size(), 6u);
    const int n = int(taken.size());
    // Three tiles of the link and n of the heal. The scripted colours cover only the first three
    // holes, so the heal's refill goes on after that list is used up.
    EXPECT_EQ(move->tilesRemoved, 3 + n);
    // The link takes 30 and each healed tile gives back 50, up to the full 100000. With n = 3 the
    // sum is 100120, so the cap applies.
    EXPECT_EQ(b.currentBoss().hp, std::min(100000, 100000 - 30 + 50 * n));
    EXPECT_EQ(b.board().tileCount(), 50) << "the heal's holes were refilled";
    // After the heal: its settle and refill, the end of turn, and only then any move check.
    size_t lastHeal = 0, lastAdded = 0, firstNoMove = move->events.size();
    // Index 0 stands for "not seen" in the first two variables, while firstNoMove starts at the
    // number of events. A move without any NoMove event therefore still passes the order check
    // below. A NoMove between two heals would be kept as the first one and fail it.
    for (size_t i = 0; i < move->events.size(); ++i) {
      const EventType t = move->events[i].type;
      if (t == EventType::HealTaken) lastHeal = i;
      if (t == EventType::TileAdded && lastHeal) lastAdded = i;
      if (t == EventType::NoMove && lastHeal && i > lastHeal && firstNoMove == move->events.size())
        firstNoMove = i;
    }
    EXPECT_GT(lastAdded, lastHeal);
    EXPECT_GT(firstNoMove, lastAdded);
    EXPECT_TRUE(b.board().hasMove());
  }
}

TEST_F(BattleBossTest, MudThatTakesTheLastLinkIsFollowedByAReshuffleOnTheSettledBoard) {
  // Every tile frozen and no two neighbours alike, but one link of colour 1 at the top of
  // column 0. Eating it brings three new tiles of colour 5 there: the only link left, and the
  // only tiles free for the boss's mud. The mud lands on one of them: no link is left.
  std::map<std::string, std::string> cells;
  // Each cell gets its picture colour with an "f" for frozen. The three free cells must be written
  // after this loop, or it would overwrite them.
  const json base = Picture();
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < rules::HexGrid::height(x); ++y)
      cells[std::to_string(x) + "_" + std::to_string(y)] =
          std::string(1, base[size_t(y)].get<std::string>()[size_t(2 * x)]) + "f";
  cells["0_0"] = cells["0_1"] = cells["0_2"] = "1";
  rules::BattleSetup setup = SetupOf(13);
  setup.firstBoard = BoardOf(Picture(cells));
  setup.scriptedColours = {5, 5, 5};
  auto battle = rules::Battle::start(records_, setup);
  ASSERT_TRUE(battle);
  // A reshuffle at the start would have scattered the laid board, and the link below would no
  // longer exist.
  ASSERT_FALSE(Has(battle->startOutcome(), EventType::NoMove));
  const auto move = battle->apply(LinkOf({{0, 0}, {0, 1}, {0, 2}}));
  ASSERT_TRUE(move);
  size_t mud = 0, noMove = 0;
  // Keeps the last mud and the first NoMove. The later check that noMove is greater than mud thus
  // also rules out a move check before the boss acted. Here too 0 means that no such event was
  // found.
  for (size_t i = 0; i < move->events.size(); ++i) {
    if (move->events[i].type == EventType::TileMudded) mud = i;
    if (move->events[i].type == EventType::NoMove && !noMove) noMove = i;
  }
  ASSERT_GT(mud, 0u) << "the mud landed";
  EXPECT_EQ(move->events[mud].cell.x, 0);
  ASSERT_GT(noMove, mud) << "the move check ran after the mud, on the settled board";
  EXPECT_TRUE(Has(*move, EventType::Reshuffled));
  EXPECT_TRUE(battle->board().hasMove());
  EXPECT_FALSE(battle->over());
}

TEST_F(BattleBossTest, TheLastMoveThatKillsTheLastBossWins) {
  rules::Battle b = startOn(12, link0, {2, 3, 4});
  const auto move = b.apply(column0);
  ASSERT_TRUE(move);
  EXPECT_TRUE(Has(*move, EventType::BossDied));
  EXPECT_FALSE(Has(*move, EventType::BossAction)) << "a dead boss takes no turn";
  const rules::BattleResult r = b.result();
  // No turns are left either, yet the battle is won: the death of the last boss counts before
  // running out of moves.
  EXPECT_EQ(r.status, rules::BattleStatus::Won);
  EXPECT_EQ(r.reason, rules::EndReason::LastBossDied);
  EXPECT_EQ(r.bossesKilled, 1);
  EXPECT_EQ(r.expStorage, 10);
  EXPECT_EQ(r.gold, 50);
  EXPECT_EQ(r.turnsUsed, 1);
  EXPECT_EQ(b.turnsLeft(), 0);
  EXPECT_TRUE(b.decided());
  // A proper link from the spare cells in column 8, so the refusal can only come from the battle
  // being over.
  auto after = b.apply(LinkOf({{8, 3}, {8, 4}, {8, 5}}));
  ASSERT_FALSE(after);
  EXPECT_EQ(after.refusal().code, rules::RefusalCode::BattleOver);
}

TEST_F(BattleBossTest, TheLastMoveThatKillsAnEarlierBossLetsThePlayerGoOn) {
  rules::Battle b = startOn(11, link0, {2, 3, 4});
  auto first = b.apply(column0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(Has(*first, EventType::BossEntered));
  // With 0 turns left the battle stays open because a new boss has just entered, so one more move
  // is accepted. That move is counted too, which makes turnsUsed 2 at the end.
  EXPECT_FALSE(b.over());
  EXPECT_EQ(b.turnsLeft(), 0);
  EXPECT_EQ(b.bossIndex(), 2);
  EXPECT_EQ(b.result().expStorage, 10);
  EXPECT_EQ(b.result().gold, 0) << "gold comes with the last boss";
  // The next boss survives the hit and takes its turn: no moves are left.
  auto second = b.apply(LinkOf({{8, 3}, {8, 4}, {8, 5}}));
  ASSERT_TRUE(second);
  EXPECT_EQ(b.result().status, rules::BattleStatus::Lost);
  EXPECT_EQ(b.result().reason, rules::EndReason::OutOfMoves);
  EXPECT_EQ(b.result().turnsUsed, 2);
}

TEST_F(BattleBossTest, DefeatsByMovesAndByHealth) {
  rules::Battle moves = startOn(19, link0, {2, 3, 4});
  ASSERT_TRUE(moves.apply(column0));
  EXPECT_EQ(moves.result().reason, rules::EndReason::OutOfMoves);
  rules::Battle health = startOn(18, link0, {2, 3, 4});
  auto move = health.apply(column0);
  ASSERT_TRUE(move);
  EXPECT_EQ(health.playerHp(), 0);
  EXPECT_EQ(health.result().status, rules::BattleStatus::Lost);
  EXPECT_EQ(health.result().reason, rules::EndReason::PlayerDied);
  // The move that kills the player must report the end once, not once for each condition that
  // could end the battle.
  EXPECT_EQ(EventsOf(*move, EventType::BattleEnded).size(), 1u) << "one ending";
}

TEST_F(BattleBossTest, NodeOneGuidesTheFirstTwoMoves) {
  auto battle = rules::Battle::start(records_, SetupOf(1));
  ASSERT_TRUE(battle);
  rules::Battle& b = battle.value();
  // The first board takes node 1's colours, column by column from the bottom up.
  size_t i = 0;
  // Index 0 is the bottom cell 0_5, index 5 the top cell 0_0, and index 6 starts the next column
  // at 1_4.
  for (int x = 0; x < 9; ++x)
    for (int y = rules::HexGrid::height(x) - 1; y >= 0; --y, ++i)
      ASSERT_EQ(b.board().tile(x, y).colour, rules::Battle::tutorialColours()[i]) << x << "_" << y;
  EXPECT_EQ(b.tutorialStep(), 1);
  auto elsewhere = b.apply(LinkOf({{0, 4}, {0, 3}, {1, 3}}));  // a link, but not the guided one
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.refusal().code, rules::RefusalCode::Tutorial);
  ASSERT_TRUE(b.apply(LinkOf({{3, 2}, {4, 2}, {5, 2}})));
  EXPECT_EQ(b.tutorialStep(), 2);
  // Ten steps over nine cells: the link goes from 5_2 to 5_3 and back to 5_2 before it moves on.
  const rules::Link step2 =
      LinkOf({{1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {5, 3}, {5, 2}, {6, 2}, {7, 1}, {7, 2}});
  // The first five cells of the guided link would be a link by themselves. They are refused all
  // the same, since the guide wants the whole of it. The step stays at 2, so the full link is
  // accepted afterwards.
  auto shorter = b.apply(rules::Link(step2.begin(), step2.begin() + 5));
  ASSERT_FALSE(shorter);
  EXPECT_EQ(shorter.refusal().code, rules::RefusalCode::Tutorial);
  auto guided = b.apply(step2);
  ASSERT_TRUE(guided) << guided.refusal().message;
  // Step 0 means that no guide is active any more.
  EXPECT_EQ(b.tutorialStep(), 0);
}

}  // namespace
}  // namespace rulestest
