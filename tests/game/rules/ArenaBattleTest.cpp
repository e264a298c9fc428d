// The arena match on the rules core: the same setup and links give the same boards and hashes;
// turns, refusals, colours running dry, level bonuses and the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RulesFixture.h"
#include "game/rules/ArenaBattle.h"
#include "game/rules/ArenaLinkBuilder.h"
#include "game/rules/LevelBonus.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/StateHash.h"

namespace rulestest {
namespace {

using rules::ArenaBattle;
using rules::ArenaSetup;
using rules::RefusalCode;

// Makes one draw per colour, so the same seed gives the same list and a shorter list is the
// beginning of a longer one. TwoCopiesFedTheSameLinksStayEqual relies on this: its 120 listed
// colours are the first 120 of its sequence of 5000.
std::vector<int32_t> SeededColours(uint64_t seed, int count, int colours = 5) {
  rules::Rng rng(seed);
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i)
    out.push_back(rng.rangeInclusive(1, colours));
  return out;
}

// Gives all five monsters of a side the same level. Tests change single fields of the result, so a
// difference or a refusal they see has one cause.
ArenaSetup SetupOf(uint64_t seed, int colours = 400, int level0 = 1, int level1 = 1) {
  ArenaSetup s;
  s.team = {1, 2, 3, 4, 5, 1};
  for (int i = 0; i < 5; ++i) {
    s.levels[0][size_t(i)] = level0;
    s.levels[1][size_t(i)] = level1;
  }
  s.colours = SeededColours(seed, colours);
  s.seed = seed;
  // The low bit of the seed picks who starts: seed 4 gives side 0, seed 9 gives side 1. Tests that
  // need a certain side to move first set firstSide again afterwards.
  s.firstSide = int32_t(seed & 1);
  return s;
}

// A link of three on the board: the longest the finder sees, cut to its first three cells.
rules::Link ShortLink(const rules::Board& board) {
  // The first cells of a link are still a chain of neighbours, so the cut leaves it playable.
  // Three is also the least that apply takes: two tiles are refused as TooShort. With the length
  // fixed, tests can state the damage in advance.
  rules::Link link = rules::LinkFinder::longest(board);
  if (link.size() > 3) link.resize(3);
  return link;
}

// The texts are borrowed pointers. In the table they point at literals, but a row built at run
// time needs its strings to outlive it.
struct Golden {
  uint64_t seed;
  int level0, level1;
  const char* start;
  int moves;
  int winner;
  const char* final;
  const char* digest;  // FNV-1a 64 of every move's hash in order
};

// Writes a row in the same form as the table below, so a mismatch prints both rows whole and the
// new one can be read against the old.
std::string format(const Golden& g) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "{%llu, %d, %d, \"%s\", %d, %d, \"%s\", \"%s\"},",
                static_cast<unsigned long long>(g.seed), g.level0, g.level1, g.start, g.moves,
                g.winner, g.final, g.digest);
  return buf;
}

const Golden kGolden[] = {
    {1, 1, 1, "778d8983a95294b7", 13, 1, "81a0d07fe5459830", "b696f1aeb4cb377f"},
    {2, 3, 1, "3f9885791ef64608", 7, 0, "b695198a2be059ba", "8fb694dccbd6bdbd"},
    {3, 0, 7, "b7b5a8e17d479684", 3, 1, "2f02032fd1873753", "7111af25e2728e81"},
};

// Plays each match with the finder's own longest links and sums it up in three hashes. The digest
// takes in the hash of every move, so a match that strays in the middle is noticed even if it ends
// on the same final state.
TEST(ArenaBattleTest, SeededMatchesKeepTheirHashes) {
  const rules::Records records = TestRecords();
  for (const Golden& g : kGolden) {
    auto battle = ArenaBattle::start(records, SetupOf(g.seed, 6000, g.level0, g.level1));
    ASSERT_TRUE(battle) << battle.refusal().message;
    rules::StateHash digest;
    // The cap of 200 moves stops the loop if a match does not end by itself.
    for (int move = 0; move < 200 && !battle->over(); ++move) {
      auto outcome = battle->apply(battle->turn(), rules::LinkFinder::longest(battle->board()));
      ASSERT_TRUE(outcome) << outcome.refusal().message;
      EXPECT_EQ(outcome->stateHash, battle->stateHash());
      digest.addU64(outcome->stateHash);
    }
    // These three strings must stay named locals: got keeps only their c_str() pointers, and
    // format reads them at the end of the loop body.
    const std::string start = rules::StateHash::hex(battle->startHash());
    const std::string final = rules::StateHash::hex(battle->stateHash());
    const std::string sum = rules::StateHash::hex(digest.value());
    const Golden got{g.seed,
                     g.level0,
                     g.level1,
                     start.c_str(),
                     battle->moveCount(),
                     battle->result().winner,
                     final.c_str(),
                     sum.c_str()};
    EXPECT_EQ(format(got), format(g));
  }
}

TEST(ArenaBattleTest, TwoCopiesFedTheSameLinksStayEqual) {
  // One copy dealt from the list, the other (the server's) from an endless sequence.
  const rules::Records records = TestRecords();
  const ArenaSetup listed = SetupOf(9, 120);
  ArenaSetup endless = listed;
  const std::vector<int32_t> sequence = SeededColours(9, 5000);
  endless.colours.clear();
  // The lambda holds its own copy of the sequence. It is asked by index from 0, so it must give
  // the same colour at a position as the list does.
  endless.colourAt = [sequence](int64_t i) { return sequence[size_t(i)]; };
  auto a = ArenaBattle::start(records, listed);
  auto b = ArenaBattle::start(records, endless);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->startHash(), b->startHash());
  for (int move = 0; move < 40 && !a->over(); ++move) {
    // Dealt plus left is the number of colours handed over so far, which is also the index of the
    // next one in the sequence. At the start that is 50 dealt and 70 left, so the first top-up
    // appends entries 120 to 219. Any other offset would make the two copies diverge.
    if (a->coloursLeft() < 100)
      a->addColours(
          std::vector<int32_t>(sequence.begin() + a->coloursDealt() + a->coloursLeft(),
                               sequence.begin() + a->coloursDealt() + a->coloursLeft() + 100));
    // The link is looked up on one board and played on both, which works only while the boards are
    // equal. That is why the hash check below is an ASSERT.
    const rules::Link link = rules::LinkFinder::longest(a->board());
    auto ma = a->apply(a->turn(), link);
    auto mb = b->apply(b->turn(), link);
    ASSERT_TRUE(ma && mb);
    ASSERT_EQ(ma->stateHash, mb->stateHash) << "move " << move + 1;
    EXPECT_EQ(ma->move, move + 1);
  }
}

TEST(ArenaBattleTest, TheHashDoesNotDependOnHowTheSidesAreNumbered) {
  // The server numbers the players; a device calls the first mover 0. Same match, same hashes.
  const rules::Records records = TestRecords();
  ArenaSetup server = SetupOf(21, 400, 3, 6);
  server.firstSide = 1;
  ArenaSetup device = server;
  device.firstSide = 0;
  // The levels must swap along with the first side. On the server side 1, of level 6, moves first;
  // on the device that same player is side 0 and has to bring its level 6 along.
  std::swap(device.levels[0], device.levels[1]);
  auto a = ArenaBattle::start(records, server);
  auto b = ArenaBattle::start(records, device);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->startHash(), b->startHash());
  for (int move = 0; move < 6 && !a->over(); ++move) {
    const rules::Link link = rules::LinkFinder::longest(a->board());
    // Each copy is given its own turn(), so the side numbers differ (1 and 0) while the same
    // player moves.
    auto ma = a->apply(a->turn(), link);
    auto mb = b->apply(b->turn(), link);
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(ma->damage, mb->damage);
    ASSERT_EQ(ma->stateHash, mb->stateHash) << "move " << move + 1;
  }
}

TEST(ArenaBattleTest, TurnsPassAndTheStrikeHurtsTheOtherSide) {
  const rules::Records records = TestRecords();
  ArenaSetup setup = SetupOf(4);
  // Seed 4 would let side 0 begin. With side 1 first, the strike has to land on side 0, which
  // shows that the target follows the mover.
  setup.firstSide = 1;
  auto battle = ArenaBattle::start(records, setup);
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->turn(), 1);
  EXPECT_EQ(battle->hp(0), 500);  // the records' HP of the five, whatever the levels
  const rules::Link link = ShortLink(battle->board());
  auto move = battle->apply(1, link);
  ASSERT_TRUE(move) << move.refusal().message;
  EXPECT_TRUE(move->hit);
  EXPECT_EQ(move->damage, 30);  // three tiles of a level-1 monster of 10 damage
  EXPECT_EQ(move->hp[0], 470);
  EXPECT_EQ(move->hp[1], 500);
  EXPECT_EQ(move->nextTurn, 0);
  EXPECT_EQ(move->coloursUsed, 3);
  EXPECT_EQ(battle->moveCount(), 1);
  // 50 colours filled the first board and three more replaced the tiles of the link.
  EXPECT_EQ(battle->coloursDealt(), 53);
}

TEST(ArenaBattleTest, RefusedLinksChangeNothing) {
  const rules::Records records = TestRecords();
  auto battle = ArenaBattle::start(records, SetupOf(6));
  ASSERT_TRUE(battle);
  const int32_t mover = battle->turn();
  const rules::Link three = ShortLink(battle->board());
  const rules::Link two(three.begin(), three.begin() + 2);
  struct Case {
    const char* name;
    int32_t side;
    rules::Link link;
    RefusalCode code;
  };
  // Each case breaks one rule. Column 1 is an odd column with rows 0 to 4, so {1, 5} is off the
  // board. In the gap case stepping back to three[0] is allowed; the fault is the jump from there
  // to three[2]. It needs a link whose first and third cells are not neighbours, so changing the
  // seed may change the answer.
  const Case cases[] = {
      {"other side", 1 - mover, three, RefusalCode::NotYourTurn},
      {"no side", 2, three, RefusalCode::NotYourTurn},
      {"two tiles", mover, two, RefusalCode::TooShort},
      {"empty", mover, {}, RefusalCode::Empty},
      {"off the board", mover, LinkOf({{1, 5}, {1, 4}, {1, 3}}), RefusalCode::OffBoard},
      {"gap", mover, {three[0], three[1], three[0], three[2]}, RefusalCode::Gap},
  };
  // Taken once, before all cases, so that a refusal that left something behind shows up in its own
  // case.
  const uint64_t before = battle->stateHash();
  for (const Case& c : cases) {
    auto move = battle->apply(c.side, c.link);
    ASSERT_FALSE(move) << c.name;
    EXPECT_EQ(move.refusal().code, c.code) << c.name << ": " << move.refusal().message;
    EXPECT_EQ(battle->stateHash(), before) << c.name;
  }
  EXPECT_EQ(battle->moveCount(), 0);
}

TEST(ArenaBattleTest, ColoursRunningDryAreRefusedUntilMoreArrive) {
  const rules::Records records = TestRecords();
  // The board has 50 cells, five columns of six and four of five, so 49 colours cannot fill it.
  ArenaSetup tooFew = SetupOf(5, 49);
  auto none = ArenaBattle::start(records, tooFew);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.refusal().code, RefusalCode::BadSetup);

  auto battle = ArenaBattle::start(records, SetupOf(5, 51));
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->coloursLeft(), 1);
  const uint64_t before = battle->stateHash();
  // The same link is played twice. It needs three colours and one is left, so the whole move is
  // refused with no partial refill. After two more arrive it fits exactly and leaves 0. Reusing
  // the link is valid because the refusal left the board alone.
  const rules::Link link = ShortLink(battle->board());
  auto dry = battle->apply(battle->turn(), link);
  ASSERT_FALSE(dry);
  EXPECT_EQ(dry.refusal().code, RefusalCode::OutOfColours);
  EXPECT_EQ(battle->stateHash(), before);
  battle->addColours({1, 2});
  EXPECT_EQ(battle->coloursLeft(), 3);
  auto move = battle->apply(battle->turn(), link);
  ASSERT_TRUE(move) << move.refusal().message;
  EXPECT_EQ(battle->coloursLeft(), 0);
}

TEST(ArenaBattleTest, EachSideStrikesWithItsOwnLevels) {
  const rules::Records records = TestRecords();
  struct Case {
    int level;
    int damage;  // three tiles: whole of 3 x 10 x the level's bonus
  } cases[] = {{1, 30},
               {0, int(3.0f * 1.0f * (10.0f * rules::LevelBonus::of(0)))},
               {5, int(3.0f * 1.0f * (10.0f * rules::LevelBonus::of(5)))}};
  // Side 1 stays at level 1 throughout, so a strike valued with the wrong side's levels would give
  // 30 in the other two cases too.
  for (const Case& c : cases) {
    ArenaSetup setup = SetupOf(8, 400, c.level, 1);
    setup.firstSide = 0;
    auto battle = ArenaBattle::start(records, setup);
    ASSERT_TRUE(battle);
    const rules::Link link = ShortLink(battle->board());
    // The preview is asked before the move on the same board and must promise exactly the damage
    // that apply then deals.
    auto preview0 = battle->preview(0, link);
    ASSERT_TRUE(preview0);
    EXPECT_EQ(preview0->damage, c.damage) << "level " << c.level;
    auto move = battle->apply(0, link);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->damage, c.damage);
    EXPECT_EQ(move->hp[1], 500 - c.damage);
  }
}

TEST(ArenaBattleTest, BothSidesAtZeroEndOnTheFirstStrike) {
  // Monsters of 0 HP: both sides start empty and die together with the first strike.
  rules::Records records = TestRecords();
  for (auto& m : records.monsters)
    m.Hp = 0;
  auto battle = ArenaBattle::start(records, SetupOf(3));
  ASSERT_TRUE(battle);
  // Zero HP alone does not end the match at the start; the end is decided when a strike is
  // applied.
  EXPECT_FALSE(battle->over());
  const int32_t mover = battle->turn();
  auto move = battle->apply(mover, ShortLink(battle->board()));
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->over);
  EXPECT_EQ(move->nextTurn, mover);
  const rules::ArenaResult r = battle->result();
  EXPECT_TRUE(r.over);
  EXPECT_TRUE(r.died[0] && r.died[1]);
  // With both sides dead there is no winner, which is -1, and the turn stays with the mover.
  EXPECT_EQ(r.winner, -1);
  auto after = battle->apply(mover, ShortLink(battle->board()));
  ASSERT_FALSE(after);
  EXPECT_EQ(after.refusal().code, RefusalCode::BattleOver);
}

TEST(ArenaBattleTest, ABoardWithoutLinkIsReshuffledFromTheMatchSeed) {
  // Colours 6 to 8 laid so that no two neighbours share one: the first board has no link.
  const json rows = Picture();
  // Takes the 50 picture colours column by column, top to bottom. A row holds its cells at every
  // second character, hence x * 2. The later resize appends 150 tiles of colour 1 for whatever is
  // dealt after the first board.
  std::vector<int32_t> colours;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < rules::HexGrid::height(x); ++y)
      colours.push_back(rows[size_t(y)].get<std::string>()[size_t(x * 2)] - '0');
  colours.resize(200, 1);
  const rules::Records records = TestRecords();
  // Uses EXPECT because ASSERT needs a function that returns void, and this lambda returns the
  // hash.
  auto hashOf = [&](uint64_t seed) {
    // The base setup is made from seed 1 each time and only s.seed varies, so the first side, team
    // and colours are equal in all calls.
    ArenaSetup s = SetupOf(1);
    s.colours = colours;
    s.seed = seed;
    auto battle = ArenaBattle::start(records, s);
    EXPECT_TRUE(battle);
    EXPECT_TRUE(Has(battle->startOutcome(), rules::EventType::Reshuffled));
    EXPECT_TRUE(battle->board().hasMove());
    return battle->startHash();
  };
  EXPECT_EQ(hashOf(11), hashOf(11));
  EXPECT_NE(hashOf(11), hashOf(12));
}

TEST(ArenaBattleTest, ColourTextPiecesThatAreNotWholeNumbersBecomeZero) {
  // A bad piece becomes 0 instead of being dropped, so the colours after it keep their positions.
  // An empty piece counts as well: "_" gives two zeros, while an empty text gives no colours at
  // all. A leading space, a fraction, a hex form or a number too large for int32_t makes a piece
  // bad; a sign does not.
  struct Case {
    const char* text;
    std::vector<int32_t> colours;
  } cases[] = {
      {"3_1_4_1_5", {3, 1, 4, 1, 5}},
      {"3_x_4", {3, 0, 4}},
      {"", {}},
      {"1__2", {1, 0, 2}},
      {" 7_2.5", {0, 0}},
      {"99999999999_1", {0, 1}},
      {"_", {0, 0}},
      {"+2_-1_0x3", {2, -1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArenaBattle::parseColours(c.text), c.colours) << '"' << c.text << '"';
}

TEST(ArenaBattleTest, BadTeamsAreRefused) {
  const rules::Records records = TestRecords();
  // Three setups with one fault each: four monsters, a monster id the records do not have, and a
  // first side other than 0 or 1.
  ArenaSetup shortTeam = SetupOf(1);
  shortTeam.team = {1, 2, 3, 4};
  ArenaSetup unknown = SetupOf(1);
  unknown.team = {1, 2, 3, 4, 99};
  ArenaSetup side = SetupOf(1);
  side.firstSide = 2;
  for (const ArenaSetup* s : {&shortTeam, &unknown, &side}) {
    auto battle = ArenaBattle::start(records, *s);
    ASSERT_FALSE(battle);
    EXPECT_EQ(battle.refusal().code, RefusalCode::BadSetup) << battle.refusal().message;
  }
}

TEST(ArenaBattleTest, RelayedStepsBuildTheLinkOnlyWhenEaten) {
  // The builder only collects cells between a press and a release. It hands them over in order,
  // repeats included, as the link 4_4, 4_3, 4_4 shows; whether such a link may be played is not
  // its concern.
  rules::ArenaLinkBuilder b;
  EXPECT_FALSE(b.drag({1, 1}));  // no press yet
  EXPECT_FALSE(b.up(true));
  b.start({0, 0});
  EXPECT_TRUE(b.drag({0, 1}));
  EXPECT_FALSE(b.up(false));  // cancelled: not a move
  b.start({2, 2});
  b.drag({2, 3});
  b.start({4, 4});  // a new press drops the drag in progress
  b.drag({4, 3});
  b.drag({4, 4});
  auto link = b.up(true);
  ASSERT_TRUE(link);
  EXPECT_EQ(*link, LinkOf({{4, 4}, {4, 3}, {4, 4}}));
  EXPECT_FALSE(b.dragging());
}

}  // namespace
}  // namespace rulestest
