// The arena's parts on their own: the random stream, the team, the queue's pairing, the Elo
// rule, the steps' cells and hashes, and the referee of reports.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "server/ArenaMatch.h"
#include "server/ArenaQueue.h"
#include "server/ArenaRandom.h"
#include "server/EloRating.h"
#include "server/ReportReferee.h"

namespace qv::server {
namespace {

// The generator holds no outside state: the same seed must give the same words on each run, since
// a match is dealt again from its seed. Changing the algorithm breaks these constants.
TEST(ArenaRandomTest, TheSequenceIsFixedByTheSeed) {
  // Published first outputs of SplitMix64 from seed 0 and seed 1234567.
  ArenaRandom zero(0);
  EXPECT_EQ(zero.nextWord(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(zero.nextWord(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(zero.nextWord(), 0x06C45D188009454Full);
  ArenaRandom other(1234567);
  EXPECT_EQ(other.nextWord(), 6457827717110365317ull);
  EXPECT_EQ(other.nextWord(), 3203168211198807973ull);
  // below(n) stays in range and reaches every value.
  ArenaRandom r(99);
  std::set<std::uint32_t> seen;
  // With 1000 draws over five values a gap is practically impossible, and the fixed seed makes the
  // outcome the same on every run, so this loop cannot fail by chance.
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t v = r.below(5);
    ASSERT_LT(v, 5u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(ArenaMatchTest, TheTeamTakesOneMonsterOfEachColourFirst) {
  // Eight monsters of three colours: all three colours make the team, then two more.
  const std::vector<ArenaMonster> monsters = {{1, 1}, {2, 1}, {3, 1}, {4, 2},
                                              {5, 2}, {6, 3}, {7, 3}, {8, 1}};
  // The colours are spread unevenly: colour 1 has ids 1, 2, 3 and 8, colour 2 has 4 and 5, colour
  // 3 has 6 and 7. A plain draw of five could give 1, 2, 3, 8, 4 and miss colour 3, so several
  // seeds are tried.
  for (std::uint64_t seed : {1ull, 2ull, 77ull, 0xFFFFFFFFFFFFull}) {
    std::vector<ArenaMonster> team, again;
    int first = -1, firstAgain = -1;
    ASSERT_TRUE(ArenaMatch::pickTeam(seed, monsters, team, first));
    ASSERT_EQ(team.size(), 5u);
    std::set<std::int32_t> ids, colours;
    for (const ArenaMonster& m : team) {
      ids.insert(m.id);
      colours.insert(m.branch);
    }
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(colours.size(), 3u);
    // The same seed and list must give the same team in the same order, and the same first index.
    ASSERT_TRUE(ArenaMatch::pickTeam(seed, monsters, again, firstAgain));
    EXPECT_EQ(first, firstAgain);
    for (std::size_t i = 0; i < team.size(); ++i)
      EXPECT_EQ(team[i].id, again[i].id);
  }
  std::vector<ArenaMonster> team;
  int first = 0;
  // Four monsters cannot fill a team of five, even with four different colours, so the pick
  // reports failure.
  EXPECT_FALSE(ArenaMatch::pickTeam(1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, team, first));
}

// The connection id is set equal to the user id, which is why removeConnection(10, 10) below
// matches and (10, 99) does not.
ArenaSeeker seeker(std::int64_t user, std::int32_t elo, std::int64_t since) {
  return {static_cast<std::int32_t>(user), user, elo, since};
}

TEST(ArenaQueueTest, PairsWithinEachWindowOldestFirstClosestRating) {
  ArenaSettings s;
  s.ratingWindow = 100;
  s.ratingWindowGrowth = 10;
  s.ratingWindowMax = 300;
  ArenaQueue q(s);
  // The window is the base plus growth times the time waited, up to the maximum: 100 + 10 x 12 =
  // 220, while 100 + 10 x 1000 is cut to 300.
  EXPECT_EQ(q.window(seeker(1, 1000, 0), 0), 100);
  EXPECT_EQ(q.window(seeker(1, 1000, 0), 12), 220);
  EXPECT_EQ(q.window(seeker(1, 1000, 0), 1000), 300);

  // The oldest (1000) takes the closest in reach, 1050; then 1080 meets 1130.
  ASSERT_TRUE(q.add(seeker(1, 1000, 0)));
  ASSERT_TRUE(q.add(seeker(2, 1080, 1)));
  ASSERT_TRUE(q.add(seeker(3, 1050, 2)));
  ASSERT_TRUE(q.add(seeker(4, 1130, 3)));
  EXPECT_FALSE(q.add(seeker(1, 1000, 4))) << "queued twice";
  // At time 3 the windows of users 1 to 4 are 130, 120, 110 and 100. User 1 could also reach 1080,
  // but 1050 is nearer; the remaining two are 50 apart, within both their windows. Paired seekers
  // leave the queue.
  auto pairs = q.match(3);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first.userId, 1);
  EXPECT_EQ(pairs[0].second.userId, 3);
  EXPECT_EQ(pairs[1].first.userId, 2);
  EXPECT_EQ(pairs[1].second.userId, 4);
  EXPECT_EQ(q.size(), 0u);

  // A wide window alone is not enough: the other's must reach too.
  ASSERT_TRUE(q.add(seeker(5, 1000, 0)));
  ASSERT_TRUE(q.add(seeker(6, 1250, 20)));
  // The gap is 250. User 6 joined at 20, so its window is 100 at 20, 240 at 34 and 250 at 35: a
  // gap equal to the window counts as in reach.
  EXPECT_TRUE(q.match(20).empty()) << "300 reaches, 100 does not";
  EXPECT_TRUE(q.match(34).empty()) << "240 < 250";
  EXPECT_EQ(q.match(35).size(), 1u);

  // Equally close: the one who waited longer.
  ASSERT_TRUE(q.add(seeker(7, 1000, 0)));
  ASSERT_TRUE(q.add(seeker(8, 1050, 5)));
  ASSERT_TRUE(q.add(seeker(9, 950, 3)));
  // Users 8 and 9 are both 50 away from 1000. User 9 wins by its earlier start time, 3 against 5,
  // although it was added after 8.
  pairs = q.match(5);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].second.userId, 9);
  // User 8 was left without a partner; taking it out lets the next part start with an empty queue.
  EXPECT_TRUE(q.removeUser(8));

  // The seeker just added is paired at once; one profile never meets itself.
  ASSERT_TRUE(q.add(seeker(10, 1000, 0)));
  EXPECT_TRUE(q.matchOne(10, 0).empty());
  EXPECT_FALSE(q.removeConnection(10, 99)) << "another connection's search stays";
  EXPECT_TRUE(q.removeConnection(10, 10));
  ASSERT_TRUE(q.add(seeker(11, 1000, 0)));
  ASSERT_TRUE(q.add(seeker(12, 1000, 1)));
  // The search is made for user 12, yet user 11 comes first in the pair because it has waited
  // longer.
  pairs = q.matchOne(12, 1);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first.userId, 11);
}

TEST(EloRatingTest, StandardRuleWithKAndRounding) {
  struct Case {
    std::int32_t a, b;
    double score;
    std::int32_t k, change;
  };
  // The change is for side a: k x (score - expected), rounded to the nearest whole number, with
  // score 1 for a win, 0.5 for a draw and 0 for a loss.
  const Case cases[] = {
      {1000, 1000, 1.0, 32, 16},  {1000, 1000, 0.0, 32, -16},
      {1000, 1000, 0.5, 32, 0},   {1200, 1000, 1.0, 32, 8},  // expected 0.76: 32 x 0.24 = 7.7
      {1000, 1200, 1.0, 32, 24},                             // 32 x 0.76 = 24.3
      {1000, 1200, 0.5, 32, 8},                              // 32 x 0.26 = 8.3
      {1400, 1000, 0.0, 32, -29},                            // expected 0.909: -29.1
      {1000, 1000, 1.0, 16, 8},   {2000, 1000, 1.0, 32, 0},  // expected 0.997
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EloRating::change(c.a, c.b, c.score, c.k), c.change)
        << c.a << " vs " << c.b << " score " << c.score;
  }
  EXPECT_NEAR(EloRating::expected(1200, 1000), 0.7597, 1e-4);
  // A rating never drops below zero: 10 - 16 would be -6.
  EXPECT_EQ(EloRating::apply(10, -16), 0);
  EXPECT_EQ(EloRating::apply(1000, 16), 1016);
}

TEST(ArenaStepTest, CellsOnTheBoard) {
  int cells = 0;
  // The ranges run past the board on all sides, so the count also proves that negative and too
  // large cells are refused.
  for (int x = -2; x <= 10; ++x)
    for (int y = -2; y <= 8; ++y)
      cells += ArenaStep::onBoard(x, y) ? 1 : 0;
  EXPECT_EQ(cells, 50);  // 5 even columns of 6, 4 odd columns of 5
  // Row 5 exists in even columns such as 8; odd columns such as 7 end at row 4.
  EXPECT_TRUE(ArenaStep::onBoard(8, 5));
  EXPECT_FALSE(ArenaStep::onBoard(7, 5));
  proto::Object up;
  // A release has no cell, so the stray off-board 99 neither fails the step nor appears in its
  // data.
  up.putBool("bool_action_hex", false).putInt("hex_grid_x", 99);
  auto step = ArenaStep::fromMessage("SendArenaDataUp", up);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->data().toJson(), R"({"bool_action_hex":false})");
}

TEST(ArenaHashTest, ADevicesHashIsAMoveNumberAndSixteenLowercaseHexDigits) {
  struct Case {
    const char* what;
    std::optional<std::int32_t> move;
    std::optional<std::string> hash;
    bool ok;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"plain", 3, "00ff00ff00ff00ff", true, 0x00ff00ff00ff00ffull},
      {"all bits", 1, "ffffffffffffffff", true, ~0ull},
      {"upper case", 3, "00FF00FF00FF00FF", false, 0},
      {"fifteen digits", 3, "00ff00ff00ff00f", false, 0},
      {"seventeen digits", 3, "00ff00ff00ff00ff0", false, 0},
      {"not hex", 3, "00ff00ff00ff00fg", false, 0},
      {"move 0", 0, "00ff00ff00ff00ff", false, 0},
      {"no move", std::nullopt, "00ff00ff00ff00ff", false, 0},
      {"no hash", 3, std::nullopt, false, 0},
  };
  for (const Case& c : cases) {
    proto::Object data;
    if (c.move) data.putInt("move", *c.move);
    if (c.hash) data.putString("state_hash", *c.hash);
    auto read = ArenaHash::fromData("SendArenaDataHash", data, true);
    ASSERT_EQ(read.ok(), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ((*read)->move, *c.move) << c.what;
      EXPECT_EQ((*read)->hash, c.value) << c.what;
      // Writing the value back must keep leading zeros: 0x00ff00ff00ff00ff still has sixteen
      // digits.
      EXPECT_EQ(ArenaHash::hex(c.value), *c.hash) << c.what;
    }
    // On an eaten release the keys are optional, but checked when there.
    proto::Object up = data;
    up.putBool("bool_action_hex", true);
    auto step = ArenaStep::fromMessage("SendArenaDataUp", up);
    // A release may leave out both keys, but one without the other is refused, as the "no move"
    // and "no hash" rows show.
    ASSERT_EQ(step.ok(), c.ok || (!c.move && !c.hash)) << c.what;
  }
  proto::Object bare;
  bare.putBool("bool_action_hex", true);
  auto step = ArenaStep::fromMessage("SendArenaDataUp", bare);
  ASSERT_TRUE(step);
  EXPECT_FALSE(step->moverHash);
  // Only the step's own keys are relayed.
  proto::Object withHash = bare;
  withHash.putInt("move", 2).putString("state_hash", "0123456789abcdef");
  auto hashed = ArenaStep::fromMessage("SendArenaDataUp", withHash);
  ASSERT_TRUE(hashed && hashed->moverHash);
  // The hash is kept in moverHash for the server, while data() leaves both hash keys out of what
  // the opponent gets.
  EXPECT_EQ(hashed->data().toJson(), R"({"bool_action_hex":true})");
}

TEST(ReportRefereeTest, AgreeingReportsDecide) {
  using Claims = std::array<std::optional<ArenaClaim>, 2>;
  ReportReferee r;
  // Each claim is told from the reporter's own view, own side fallen first and the opponent
  // second, so two agreeing reports mirror each other: {false, true} matches {true, false}.
  const ArenaClaim won{false, true}, lost{true, false}, both{true, true}, none{false, false};
  // With one report still to come there is no outcome yet, which differs from NoContest, a final
  // answer.
  EXPECT_EQ(r.outcome(Claims{won, std::nullopt}), std::nullopt);
  EXPECT_EQ(r.outcome(Claims{won, lost}), ArenaOutcome::Side0Won);
  EXPECT_EQ(r.outcome(Claims{lost, won}), ArenaOutcome::Side1Won);
  EXPECT_EQ(r.outcome(Claims{both, both}), ArenaOutcome::Draw);
  EXPECT_EQ(r.outcome(Claims{won, won}), ArenaOutcome::NoContest);
  // These two reports agree, but nobody fell, so there is no winner to name and it is not a draw
  // either.
  EXPECT_EQ(r.outcome(Claims{none, none}), ArenaOutcome::NoContest);
  // The reports differ on side 0: it says it stands, the other says it fell.
  EXPECT_EQ(r.outcome(Claims{won, both}), ArenaOutcome::NoContest);
}

}  // namespace
}  // namespace qv::server
