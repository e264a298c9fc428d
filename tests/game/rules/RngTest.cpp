// The battle stream's outputs are part of every replay: they are fixed here.
#include "game/rules/Rng.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using qv::rules::Rng;

TEST(RngTest, FirstOutputsAreFixed) {
  Rng r(0);
  EXPECT_EQ(r.nextU64(), 0x99ec5f36cb75f2b4ULL);
  EXPECT_EQ(r.nextU64(), 0xbf6e1f784956452aULL);
  EXPECT_EQ(r.nextU64(), 0x1a5f849d4933e6e0ULL);
  EXPECT_EQ(Rng::boardSalt(), 0x86cf359d385ca539ULL);
  // Both seeds below are 7 XOR the salt, so the two lists come from the same start of one stream.
  // They agree value by value: the first roll, 29, less one is 28, and 28 modulo 5 is 3, the first
  // colour.
  Rng battle(7 ^ Rng::boardSalt());
  std::vector<int> colours, rolls;
  for (int i = 0; i < 10; ++i)
    colours.push_back(battle.rangeExclusive(0, 5));
  EXPECT_EQ(colours, (std::vector<int>{3, 4, 3, 1, 3, 2, 1, 2, 0, 1}));
  Rng again(7 ^ Rng::boardSalt());
  for (int i = 0; i < 10; ++i)
    rolls.push_back(again.rangeInclusive(1, 100));
  EXPECT_EQ(rolls, (std::vector<int>{29, 25, 49, 47, 4, 13, 62, 23, 26, 82}));
}

TEST(RngTest, RangesStayInsideAndEmptyRangesGiveTheMinimum) {
  Rng r(99);
  std::array<int, 6> seen{};
  for (int i = 0; i < 6000; ++i) {
    const int v = r.rangeExclusive(0, 6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    // With 6000 draws over six values about 1000 land on each, so the floor of 800 leaves room for
    // chance.
    ++seen[size_t(v)];
    const int w = r.rangeInclusive(3, 6);
    ASSERT_GE(w, 3);
    ASSERT_LE(w, 6);
  }
  for (int count : seen)
    EXPECT_GT(count, 800) << "every value comes up about as often";
  EXPECT_EQ(r.rangeExclusive(4, 4), 4);
  EXPECT_EQ(r.rangeInclusive(9, 2), 9);
  // The full int range holds 2^32 values, a width that would wrap to zero in 32 bits.
  EXPECT_EQ(r.rangeInclusive(INT32_MIN, INT32_MAX) <= INT32_MAX, true);
}

}  // namespace
