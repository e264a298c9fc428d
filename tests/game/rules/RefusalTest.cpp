// Bad input to the battle is a refused move with a reason, and changes nothing.
#include <gtest/gtest.h>

#include "RulesFixture.h"

namespace rulestest {
namespace {

using rules::RefusalCode;

TEST(RefusalTest, BadLinksAreRefusedWithAReasonAndChangeNothing) {
  const rules::Records records = TestRecords();
  rules::BattleSetup setup = SetupOf(10);
  // Links of colour 1 in column 0 and along row 0, mud at 2_4 and in a colour-2 line, a wall
  // between 0_3 and 0_4, and a hole under 4_4 that the first fill cannot reach.
  setup.firstBoard = BoardOf(Picture({{"0_0", "1"},
                                      {"0_1", "1"},
                                      {"0_2", "1"},
                                      {"0_3", "1"},
                                      {"0_4", "1"},
                                      {"1_0", "1"},
                                      {"3_2", "2m"},
                                      {"3_3", "2"},
                                      {"3_4", "2"},
                                      {"2_3", "2"},
                                      {"4_5", "."}}),
                             json::parse(R"([{"cell": [0, 3], "side": 4, "turns": 5}])"));
  auto battle = rules::Battle::start(records, setup);
  ASSERT_TRUE(battle);
  struct Case {
    const char* what;
    rules::Link link;
    RefusalCode code;
  };
  const Case cases[] = {
      {"no cell", {}, RefusalCode::Empty},
      {"a column past the board", LinkOf({{8, 0}, {9, 0}, {10, 0}}), RefusalCode::OffBoard},
      {"the missing last cell of an odd column", LinkOf({{1, 4}, {1, 5}}), RefusalCode::OffBoard},
      {"a negative row", LinkOf({{0, -1}, {0, 0}, {0, 1}}), RefusalCode::OffBoard},
      {"an empty cell", LinkOf({{4, 4}, {4, 5}, {3, 4}}), RefusalCode::EmptyCell},
      {"another colour", LinkOf({{0, 0}, {0, 1}, {1, 1}}), RefusalCode::OtherColour},
      {"a gap", LinkOf({{0, 0}, {0, 2}, {0, 1}}), RefusalCode::Gap},
      {"the same cell twice in a row", LinkOf({{0, 0}, {0, 0}, {0, 1}, {0, 2}}), RefusalCode::Gap},
      {"through a wall", LinkOf({{0, 2}, {0, 3}, {0, 4}}), RefusalCode::Gap},
      {"starting under mud", LinkOf({{3, 2}, {3, 3}, {3, 4}}), RefusalCode::CannotLink},
      {"ending under mud", LinkOf({{3, 4}, {3, 3}, {3, 2}}), RefusalCode::CannotLink},
      {"two tiles", LinkOf({{0, 0}, {0, 1}}), RefusalCode::TooShort},
      {"three cells, two tiles", LinkOf({{0, 0}, {0, 1}, {0, 0}}), RefusalCode::TooShort},
  };
  const uint64_t hash = battle->stateHash();
  for (const Case& c : cases) {
    auto move = battle->apply(c.link);
    ASSERT_FALSE(move) << c.what;
    EXPECT_EQ(move.refusal().code, c.code) << c.what << ": " << move.refusal().message;
    EXPECT_FALSE(move.refusal().message.empty());
    EXPECT_FALSE(battle->preview(c.link)) << c.what;
  }
  EXPECT_EQ(battle->stateHash(), hash) << "a refused move changes nothing";
  EXPECT_TRUE(battle->journal().empty());
  // Mud inside a link is what the drag's path fill allows: on a seed whose first mud spread
  // (at the first fill's end of turn) went elsewhere, 2_3 - 3_2 (mud) - 3_3 is a link.
  bool tried = false;
  for (uint64_t seed = 1; seed < 40 && !tried; ++seed) {
    setup.seed = seed;
    auto again = rules::Battle::start(records, setup);
    ASSERT_TRUE(again);
    if (again->board().tile(2, 3).state != Enums::TypeHexa::Normal ||
        again->board().tile(3, 3).state != Enums::TypeHexa::Normal)
      continue;
    tried = true;
    auto through = again->apply(LinkOf({{2, 3}, {3, 2}, {3, 3}}));
    EXPECT_TRUE(through) << through.refusal().message;
  }
  EXPECT_TRUE(tried);
}

TEST(RefusalTest, AJournalLongerThanAnyBattleIsRefused) {
  const rules::Records records = TestRecords();
  // A party whose monster has no record (no colour): no move ever hits the boss, so the
  // battle never ends by itself.
  rules::BattleSetup setup = SetupOf(19);
  setup.party = {{99, 1}};
  std::map<std::string, std::string> ones;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < rules::HexGrid::height(x); ++y)
      ones[std::to_string(x) + "_" + std::to_string(y)] = "1";
  setup.firstBoard = BoardOf(Picture(ones));
  auto battle = rules::Battle::start(records, setup);
  ASSERT_TRUE(battle);
  const rules::Link links[] = {LinkOf({{2, 3}, {2, 4}, {2, 5}}), LinkOf({{4, 3}, {4, 4}, {4, 5}}),
                               LinkOf({{6, 3}, {6, 4}, {6, 5}})};
  for (const rules::Link& l : links)
    ASSERT_TRUE(battle->apply(l)) << "moves that hit nothing";
  EXPECT_FALSE(battle->over());
  auto more = battle->apply(LinkOf({{8, 3}, {8, 4}, {8, 5}}));
  ASSERT_FALSE(more);
  EXPECT_EQ(more.refusal().code, RefusalCode::JournalTooLong);
}

TEST(RefusalTest, ABattleThatCannotStartSaysWhy) {
  const rules::Records records = TestRecords();
  EXPECT_EQ(rules::Battle::start(records, SetupOf(404)).refusal().code, RefusalCode::BadSetup);
  rules::BattleSetup noParty = SetupOf(10);
  noParty.party.clear();
  EXPECT_EQ(rules::Battle::start(records, noParty).refusal().code, RefusalCode::BadSetup);
  const rules::Records empty =
      rules::Records::fromJson(json::array({{{"node", 5}, {"list_boss_id", ""}}}), json::array(),
                               json::array(), "not a list");
  EXPECT_EQ(rules::Battle::start(empty, SetupOf(5)).refusal().code, RefusalCode::BadSetup);
}

}  // namespace
}  // namespace rulestest
