/*
 * Draws many numbers to check which ends a range can return, then checks that reseeding replays
 * the board stream exactly, whatever the visual stream draws in between.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {

TEST(Random, RangesHonourTheirEnds) {
  qv::Random r(42);
  std::set<int> exclusive, inclusive;
  for (int i = 0; i < 2000; ++i) {
    exclusive.insert(r.rangeExclusive(1, 4));
    inclusive.insert(r.rangeInclusive(1, 4));
  }
  EXPECT_EQ(exclusive, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(inclusive, (std::set<int>{1, 2, 3, 4}));
  // With equal bounds the exclusive range holds no value, so the lower bound comes back.
  EXPECT_EQ(r.rangeExclusive(5, 5), 5);
  // Reversed bounds give the first argument back, here 7.
  EXPECT_EQ(r.rangeInclusive(7, 3), 7);
  EXPECT_EQ(r.rangeInclusive(INT32_MIN, INT32_MIN), INT32_MIN);
  for (int i = 0; i < 100; ++i) {
    float f = r.rangeFloat(-1.5f, 2.5f);
    EXPECT_GE(f, -1.5f);
    EXPECT_LE(f, 2.5f);
  }
}

TEST(Random, NamedStreamsAreIndependentAndReproducible) {
  qv::Random::seedAll(7);
  int a1 = qv::Random::board().rangeExclusive(0, 1000000);
  qv::Random::visual().rangeExclusive(0, 10);  // a visual draw must not move the board stream
  int a2 = qv::Random::board().rangeExclusive(0, 1000000);
  qv::Random::seedAll(7);
  EXPECT_EQ(qv::Random::board().rangeExclusive(0, 1000000), a1);
  EXPECT_EQ(qv::Random::board().rangeExclusive(0, 1000000), a2);
}

}  // namespace
