/*
 * Checks the helpers for level growth, upgrade cost, time text, row layout and small string and
 * array work. Tables of inputs and expected results cover much of it without any setup. The
 * upgrade tests differ: they depend on the requirement table in GameStatic::GameConfig and the
 * stored experience in UserInfo, so a fixture fills that shared state and clears it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ConfigFixture.h"
#include "engine/core/Log.h"
#include "game/shared/GameUtilities.h"

namespace {

using nlohmann::json;

// Rounds to the number of decimals the balance table shows and compares the texts.
std::string roundedLike(float value, const std::string& printed) {
  // "1.728" has 5 characters with the point at index 1, so 5 - 1 - 1 gives 3 decimals; text
  // without a point gives 0.
  const size_t point = printed.find('.');
  const int decimals = point == std::string::npos ? 0 : int(printed.size() - point - 1);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  return buffer;
}

// The rows fit a growth factor per level that drops by band: 1.2 up to level 5, 1.15 up to 10,
// 1.12 up to 15, then 1.1. Level 4 is 1.2 cubed, or 1.728, and level 9 is 2.0736 times 1.15 to the
// fourth power, or 3.62674.
TEST(ProgressionTest, LevelBonusMatchesBalanceTable) {
  const std::pair<int, std::string> table[] = {
      {1, "1.0"},       {2, "1.2"},       {4, "1.728"},     {5, "2.0736"},    {9, "3.62674"},
      {10, "4.170751"}, {14, "6.562757"}, {15, "7.350288"}, {17, "8.893848"}, {19, "10.761558"},
  };
  for (const auto& [level, printed] : table) {
    EXPECT_EQ(roundedLike(GameUtilities::CalcuBonusByLevel(level), printed), printed)
        << "level " << level;
  }
}

TEST(ProgressionTest, LevelBonusBandsAndLimits) {
  // Computed in 32-bit floats: level 5 is exactly the band factor.
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(5), 2.0736003f);
  // The comparison is exact, so a change in the order or width of the arithmetic can fail here
  // while the rounded table still passes.
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(10), 4.1707506f);
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(15), 7.350288f);
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(1), 1.0f);
  // The bonus grows at every level up to 19, then stops.
  for (int level = 1; level < 19; ++level) {
    // Comparing neighbours also covers the steps across the band borders at 5, 10 and 15.
    EXPECT_LT(GameUtilities::CalcuBonusByLevel(level), GameUtilities::CalcuBonusByLevel(level + 1))
        << level;
  }
  // Past level 19 the bonus is 0, not the last value, so a stat multiplied by it becomes 0 too.
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(20), 0.0f);
  EXPECT_EQ(GameUtilities::CalcuBonusByLevel(37), 0.0f);
  // HP at a level is the truncated product.
  EXPECT_EQ(static_cast<int>(1000 * GameUtilities::CalcuBonusByLevel(9)), 3626);
}

TEST(ProgressionTest, SkinPerBandOfFiveLevels) {
  // A band includes its upper end: 5 is still lvl1 and 6 starts lvl2. Level 0 shares the lowest
  // skin.
  const std::pair<int, const char*> cases[] = {
      {0, "lvl1"},  {1, "lvl1"},  {5, "lvl1"},  {6, "lvl2"},  {10, "lvl2"},
      {11, "lvl3"}, {15, "lvl3"}, {16, "lvl4"}, {20, "lvl4"}, {21, "lvl5"},
  };
  for (const auto& [level, skin] : cases)
    EXPECT_EQ(GameUtilities::GetNameSkinByLevel(level), skin) << level;
}

TEST(ProgressionTest, MinutesAndSeconds) {
  // Minutes run on past 59 instead of turning into hours: 6005 is 100 * 60 + 5, so the minutes
  // grow to three digits.
  const std::pair<int, const char*> cases[] = {
      {0, "00:00"},   {59, "00:59"},   {60, "01:00"},   {125, "02:05"},
      {300, "05:00"}, {3599, "59:59"}, {3600, "60:00"}, {6005, "100:05"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(GameUtilities::ConverSecondToMMSS(seconds), text) << seconds;
}

TEST(ProgressionTest, RowPositionsAreCentred) {
  struct Case {
    int maxSize;
    float spacing;
    std::vector<float> xs;
  };
  // Item i of n sits at (i - (n - 1) / 2) * spacing with a real division: for n = 4 the first is
  // -1.5 * 300 = -450. Integer division would push rows of even size off centre.
  const Case cases[] = {
      {1, 300.0f, {0.0f}},
      {2, 300.0f, {-150.0f, 150.0f}},
      {4, 300.0f, {-450.0f, -150.0f, 150.0f, 450.0f}},
      {5, 300.0f, {-600.0f, -300.0f, 0.0f, 300.0f, 600.0f}},
      {3, 1.5f, {-1.5f, 0.0f, 1.5f}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.maxSize; ++i) {
      EXPECT_FLOAT_EQ(GameUtilities::GetPosXForRow(i, c.maxSize, c.spacing), c.xs[i])
          << "item " << i << " of " << c.maxSize;
    }
  }
}

TEST(ProgressionTest, SmallTextHelpers) {
  EXPECT_EQ(GameUtilities::AppendColor("Win", "#FFFF00"), "<color=#FFFF00>Win</color>");
  EXPECT_EQ(GameUtilities::GetPlayerRef("Asset_main"), "Quorvent_Asset_main");
  EXPECT_EQ(GameUtilities::GetPlatformAssetBundle(), QV_PLATFORM_NAME);
  EXPECT_FALSE(GameUtilities::GetPlatformAssetBundle().empty());
}

TEST(ProgressionTest, AddToArrayAppendsOrKeepsSource) {
  const std::vector<int> source{1, 2};
  EXPECT_EQ(GameUtilities::AddToArray(source, std::optional<int>(3)), (std::vector<int>{1, 2, 3}));
  // An empty optional, like the null pointer further down, means there is nothing to add.
  EXPECT_EQ(GameUtilities::AddToArray(source, std::optional<int>()), source);
  const std::vector<std::shared_ptr<int>> pointers{std::make_shared<int>(1)};
  EXPECT_EQ(GameUtilities::AddToArray(pointers, std::shared_ptr<int>()).size(), 1u);
  const auto longer = GameUtilities::AddToArray(pointers, std::make_shared<int>(2));
  ASSERT_EQ(longer.size(), 2u);
  EXPECT_EQ(*longer[1], 2);
  EXPECT_EQ(pointers.size(), 1u);  // the source is left as it was
}

class UpgradeTest : public ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    // Requirement to reach level L is element L - 1; numbers may come as strings.
    json table = json::array();
    for (int level = 1; level <= 16; ++level) {
      if (level == 3)
        table.push_back("300");
      else if (level == 4)
        table.push_back(12.5);
      else
        table.push_back(level * 100);
    }
    GameStatic::GameConfig = json{{"upgrade_monster", table}};
  }
};

TEST_F(UpgradeTest, RequirementByLevel) {
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(1), 100);
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(3), 300);
  // The element for level 4 is 12.5, and a fraction reads 0 as an integer.
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(4), 0);
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(16), 1600);
}

TEST_F(UpgradeTest, PastTheTableReadsZeroAndWarnsOnce) {
  qv::LogCapture log;
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(17), 0);
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(40), 0);
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(0), 0);
  // Levels 17, 40 and 0 all miss the same table, above and below its range, yet share one warning.
  EXPECT_EQ(log.count("upgrade_monster"), 1);
  // A different table is worth one more warning.
  GameStatic::GameConfig = json{{"upgrade_monster", json::array({5})}};
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(2), 0);
  GameStatic::GameConfig = nullptr;
  EXPECT_EQ(GameUtilities::GetRequireUpgradeByLevel(2), 0);
  // The one-element table lacks level 2 and the null config has no table at all, so each adds a
  // warning to the first.
  EXPECT_EQ(log.count("upgrade_monster"), 3);
}

TEST_F(UpgradeTest, CanUpgradeWithOwnAndStoredExperience) {
  struct Case {
    const char* name;
    int32_t level;
    int64_t exp;
    int64_t storage;
    bool can;
  };
  // The cost is that of the next level: from level 4 it is 500, which 200 + 300 meets. Level 15 is
  // refused although level 16 has an entry, and level 20 although a missing entry reads 0, so the
  // cap must be checked apart from the table.
  const Case cases[] = {
      {"own exp exactly enough", 4, 500, 0, true},
      {"one short", 4, 499, 0, false},
      {"storage makes up the rest", 4, 200, 300, true},
      {"sum past 32 bits", 4, 3000000000LL, 3000000000LL, true},
      {"level 14 may reach 15", 14, 1500, 0, true},
      {"level 15 never", 15, 1000000, 1000000, false},
      {"above the cap", 20, 1000000, 0, false},
  };
  for (const Case& c : cases) {
    // The check takes the stored part from shared state, not from its argument, so it is set
    // before the call.
    UserInfo::ExpStorage = c.storage;
    EXPECT_EQ(GameUtilities::CheckCanUpgradePet(HeroData(1, c.exp, c.level)), c.can) << c.name;
  }
}

}  // namespace
