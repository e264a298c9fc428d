// Golden state hashes of a few seeded battles played by the bots. The same list holds in the
// Release and the sanitizer build and on every platform; a change that alters a rule (a board,
// a figure, a draw) changes it. When a rule changes on purpose, the failure prints the new line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RulesFixture.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/StateHash.h"

namespace rulestest {
namespace {

struct Golden {
  int node;
  uint64_t seed;
  int level;
  bool randomBot;
  const char* start;
  int moves;
  const char* result;
  const char* final;
  const char* digest;  // FNV-1a 64 of every move's hash in order
};

std::string format(const Golden& g) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "{%d, %llu, %d, %s, \"%s\", %d, \"%s\", \"%s\", \"%s\"},", g.node,
                static_cast<unsigned long long>(g.seed), g.level, g.randomBot ? "true" : "false",
                g.start, g.moves, g.result, g.final, g.digest);
  return buf;
}

const Golden kGolden[] = {
    {20, 1, 3, false, "18088747b1c60e05", 22, "win", "7533a5730ac86e02", "bd34e9a0b9d8927a"},
    {20, 2, 3, false, "7b1e81591a23e743", 30, "defeat", "0efd2a39783bd5f4", "addb7006f4c8ea1f"},
    {20, 3, 1, false, "a8f332209ed017f6", 30, "defeat", "f5db57da7fb6ecf2", "afe9c92a488e04a3"},
    {10, 7, 1, true, "85ec885033927641", 20, "defeat", "54947347a050f3cb", "5fb9cbfe300ea517"},
    {1, 1, 1, false, "dbb9861559aa4ac9", 30, "defeat", "789c282c0b23eb2a", "c0afcf2e79276b05"},
};

TEST(GoldenHashTest, SeededBattlesKeepTheirHashes) {
  const rules::Records records = TestRecords();
  for (const Golden& g : kGolden) {
    rules::BattleSetup setup = SetupOf(g.node, g.seed);
    for (rules::PartyMember& m : setup.party)
      m.level = g.level;
    auto battle = rules::Battle::start(records, setup);
    ASSERT_TRUE(battle) << battle.refusal().message;
    rules::Rng bot(g.seed ^ 0x5eedULL);
    const rules::Link guided[] = {
        LinkOf({{3, 2}, {4, 2}, {5, 2}}),
        LinkOf({{1, 2}, {2, 2}, {3, 1}, {4, 2}, {5, 2}, {5, 3}, {5, 2}, {6, 2}, {7, 1}, {7, 2}})};
    rules::StateHash digest;
    for (int move = 0; move < 80 && !battle->over(); ++move) {
      rules::Link link;
      if (battle->tutorialStep() != 0)
        link = guided[battle->tutorialStep() - 1];
      else
        link = g.randomBot ? rules::LinkFinder::random(battle->board(), bot)
                           : rules::LinkFinder::longest(battle->board());
      auto outcome = battle->apply(link);
      ASSERT_TRUE(outcome) << outcome.refusal().message;
      digest.addU64(outcome->stateHash);
    }
    const std::string start = rules::StateHash::hex(battle->startHash());
    const std::string final = rules::StateHash::hex(battle->stateHash());
    const std::string sum = rules::StateHash::hex(digest.value());
    const Golden got{g.node,
                     g.seed,
                     g.level,
                     g.randomBot,
                     start.c_str(),
                     int(battle->journal().size()),
                     rules::battleStatusName(battle->result().status),
                     final.c_str(),
                     sum.c_str()};
    const std::string actual = format(got);
    const std::string expected = format(g);
    EXPECT_EQ(actual, expected);
  }
}

}  // namespace
}  // namespace rulestest
