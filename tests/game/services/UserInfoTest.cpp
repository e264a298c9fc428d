/*
 * Checks the static player state: how a login answer fills it, how later updates change it, and
 * how power regenerates second by second. Most tests take the complete answer from loginAnswer,
 * alter a key or two, pass it to ParseUserInfo and read the static fields or look up monsters
 * through GameUtilities. As that state outlives a test, the fixture resets it before and after
 * each one. Account ids are tested separately, because they live in a settings folder on disk and
 * need a Platform to be open.
 */
#include "game/services/UserInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/shared/GameUtilities.h"

namespace {

using qv::proto::Object;

// Experience is stored as a 64-bit value, so tests can go beyond the 32-bit range.
Object monster(int32_t id, int64_t exp, int32_t level) {
  Object m;
  m.putInt("id", id).putLong("exp", exp).putInt("level", level);
  return m;
}

// A valid answer with different numbers in its fields, so a value read from the wrong key shows
// up. Both experience values are too large for 32 bits and would be damaged by a narrower read.
Object loginAnswer() {
  Object answer;
  answer.putInt("node", 7)
      .putInt("elo", 1234)
      .putInt("gold", 500)
      .putInt("gem", 3)
      .putInt("power", 42)
      .putInt("timer_power", 120)
      .putInt("level", 9)
      .putInt("sfs_id", 77)
      .putLong("exp_storage", 5000000000LL)
      .putString("user_config", R"({"mute":1,"lang":"en"})")
      .putObjectArray("listMonsters", {monster(1, 3000000000LL, 4), monster(2, 0, 1)});
  return answer;
}

class UserInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Configuration and monster list are made absent rather than empty, so a later check that they
  // exist proves that the parse created them.
  static void Reset() {
    UserInfo::Node = UserInfo::Elo = UserInfo::Gold = UserInfo::Gem = 0;
    UserInfo::Power = UserInfo::TimerPower = UserInfo::Level = UserInfo::MySfsId = 0;
    UserInfo::ExpStorage = 0;
    UserInfo::IsNewbie = false;
    UserInfo::UserConfig.reset();
    UserInfo::ListMonster.reset();
  }
};

TEST_F(UserInfoTest, LoginFillsEveryProperty) {
  UserInfo::ParseUserInfo(loginAnswer());
  EXPECT_EQ(UserInfo::Node, 7);
  EXPECT_EQ(UserInfo::Elo, 1234);
  EXPECT_EQ(UserInfo::Gold, 500);
  EXPECT_EQ(UserInfo::Gem, 3);
  EXPECT_EQ(UserInfo::Power, 42);
  EXPECT_EQ(UserInfo::TimerPower, 120);
  EXPECT_EQ(UserInfo::Level, 9);
  EXPECT_EQ(UserInfo::MySfsId, 77);
  EXPECT_EQ(UserInfo::ExpStorage, 5000000000LL);  // as sent, the cap applies to updates only
  ASSERT_TRUE(UserInfo::UserConfig);
  EXPECT_EQ(UserInfo::UserConfig->getInt("mute"), 1);
  EXPECT_EQ(UserInfo::UserConfig->getString("lang"), "en");
  ASSERT_TRUE(UserInfo::ListMonster);
  ASSERT_EQ(UserInfo::ListMonster->size(), 2u);
  const auto hero = GameUtilities::GetHeroData(1);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->GetExp(), 3000000000LL);
  EXPECT_EQ(hero->GetLevel(), 4);
  // An id that was not in the answer gives null, not an empty record.
  EXPECT_EQ(GameUtilities::GetHeroData(3), nullptr);
}

TEST_F(UserInfoTest, FullPowerStopsTheTimer) {
  // 100 is where power counts as full. At 99 the sent timer of 250 is kept; at 100 and above it
  // becomes 0.
  const std::pair<int32_t, int32_t> cases[] = {{99, 250}, {100, 0}, {120, 0}};
  for (const auto& [power, timer] : cases) {
    Object answer = loginAnswer();
    answer.putInt("power", power).putInt("timer_power", 250);
    UserInfo::ParseUserInfo(answer);
    EXPECT_EQ(UserInfo::TimerPower, timer) << "power " << power;
  }
}

TEST_F(UserInfoTest, EveryLoginRebuildsMonstersAndKeepsNewbieFlag) {
  UserInfo::ParseUserInfo(loginAnswer());
  const auto held = GameUtilities::GetHeroData(1);
  // The next lookup sees this change, so GetHeroData hands out the stored record itself and not a
  // copy.
  held->UpdateExp(5);  // screens update records in place
  EXPECT_EQ(GameUtilities::GetHeroData(1)->GetExp(), 3000000005LL);
  UserInfo::IsNewbie = true;

  Object again = loginAnswer();
  // Monster 1 is missing from the second answer and must disappear, which shows that the list is
  // replaced and not merged.
  again.putObjectArray("listMonsters", {monster(2, 10, 2)});
  UserInfo::ParseUserInfo(again);
  EXPECT_EQ(GameUtilities::GetHeroData(1), nullptr);
  EXPECT_EQ(GameUtilities::GetHeroData(2)->GetExp(), 10);
  EXPECT_TRUE(UserInfo::IsNewbie);
  EXPECT_EQ(held->GetExp(), 3000000005LL);  // an old record stays readable
}

TEST_F(UserInfoTest, MonsterFieldsAreReadLeniently) {
  Object odd;
  // The id is sent as text and still read as 3, while the fractional level 2.5 is not rounded but
  // read as 0.
  odd.putString("id", "3").putLong("exp", 9000000000LL).putDouble("level", 2.5);
  Object answer = loginAnswer();
  // Three entries become two records, since id 1 appears twice. The repeat is dropped with a
  // warning.
  answer.putObjectArray("listMonsters", {odd, monster(1, 1, 1), monster(1, 2, 2)});
  qv::LogCapture log;
  UserInfo::ParseUserInfo(answer);
  ASSERT_EQ(UserInfo::ListMonster->size(), 2u);
  EXPECT_EQ(GameUtilities::GetHeroData(3)->GetExp(), 9000000000LL);
  EXPECT_EQ(GameUtilities::GetHeroData(3)->GetLevel(), 0);
  EXPECT_EQ(GameUtilities::GetHeroData(1)->GetLevel(), 1);  // first of a repeated id
  EXPECT_TRUE(log.contains("listed twice"));
}

TEST_F(UserInfoTest, EmptyMonsterListAndEmptyConfig) {
  Object answer = loginAnswer();
  answer.putIntArray("listMonsters", {});  // how an empty JSON list comes back
  answer.putString("user_config", "{}");
  UserInfo::ParseUserInfo(answer);
  ASSERT_TRUE(UserInfo::ListMonster);
  EXPECT_TRUE(UserInfo::ListMonster->empty());
  ASSERT_TRUE(UserInfo::UserConfig);
  EXPECT_TRUE(UserInfo::UserConfig->empty());
}

TEST_F(UserInfoTest, FaultyAnswerReadsZeroWithWarnings) {
  Object answer = loginAnswer();
  answer.remove("gold");
  // Unlike the id of a monster, a number sent as text is not accepted here: power reads as 0.
  answer.putString("power", "50");
  answer.putString("user_config", "not json");
  // Starts from a nonzero value, so the 0 below shows that a missing key overwrites the old amount
  // instead of leaving it.
  UserInfo::Gold = 99;
  qv::LogCapture log;
  UserInfo::ParseUserInfo(answer);
  EXPECT_EQ(UserInfo::Gold, 0);
  EXPECT_EQ(UserInfo::Power, 0);
  // One faulty field does not stop the others from being read.
  EXPECT_EQ(UserInfo::Node, 7);
  ASSERT_TRUE(UserInfo::UserConfig);
  // Text that is not JSON leaves an empty configuration rather than none, so readers still find an
  // object.
  EXPECT_TRUE(UserInfo::UserConfig->empty());
  EXPECT_TRUE(log.contains("gold"));
  EXPECT_TRUE(log.contains("power"));
  EXPECT_TRUE(log.contains("user_config"));
}

TEST_F(UserInfoTest, StoredExperienceIsCappedAt9999) {
  struct Case {
    int64_t start;
    int64_t add;
    int64_t expected;
  };
  // 9000 + 999 lands exactly on the cap, and 9000 + 1000 is cut from 10000 to 9999. There is no
  // lower limit: results may go negative, even past the 32-bit range.
  const Case cases[] = {
      {9000, 999, 9999},
      {9000, 1000, 9999},
      {9999, 1, 9999},
      {0, 100000, 9999},
      {5000, -100, 4900},
      {0, -50, -50},
      {10, -5000000000LL, 10 - 5000000000LL},
  };
  for (const Case& c : cases) {
    UserInfo::ExpStorage = c.start;
    UserInfo::UpdateExpStorage(c.add);
    EXPECT_EQ(UserInfo::ExpStorage, c.expected) << c.start << " + " << c.add;
  }
}

TEST_F(UserInfoTest, PowerTextAndCurrencyUpdates) {
  UserInfo::Power = 37;
  EXPECT_EQ(UserInfo::GetStringPower(), "37/100");
  // Updates add to the amount without limiting it: 37 + 83 gives 120, above the 100 shown as full.
  // Gold is not held at zero either: 10 - 25 gives -15.
  UserInfo::UpdatePower(83);
  EXPECT_EQ(UserInfo::GetStringPower(), "120/100");
  UserInfo::Gold = 10;
  UserInfo::UpdateGold(-25);
  EXPECT_EQ(UserInfo::Gold, -15);
}

// Only the integer 1 counts as success; the same digit sent as text does not.
TEST_F(UserInfoTest, ServiceStatusIsIntegerOne) {
  struct Case {
    const char* name;
    Object answer;
    bool ok;
  };
  Case cases[] = {
      {"one", Object().putInt("stts", 1), true},        {"zero", Object().putInt("stts", 0), false},
      {"two", Object().putInt("stts", 2), false},       {"missing", Object(), false},
      {"text", Object().putString("stts", "1"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameUtilities::CheckStatusService(c.answer), c.ok) << c.name;
}

class AccountIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("quorvent-userinfo-" + std::to_string(std::random_device{}()));
    // Removes anything left under this name, so the first reads really find no stored ids.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(AccountIdTest, IdsLiveInLocalSettingsAndAbsentReadsEmpty) {
  EXPECT_EQ(UserInfo::FacebookID(), "");  // no store open
  {
    // Lives only inside this block. Its end closes the settings, so the platform opened afterwards
    // has to read the ids back from the folder.
    qv::Platform platform(folder_.string());
    EXPECT_EQ(UserInfo::FacebookID(), "");
    EXPECT_EQ(UserInfo::GoogleID(), "");
    EXPECT_EQ(UserInfo::AppleId(), "");
    UserInfo::SetFacebookID("fb-1");
    UserInfo::SetGoogleID("g-2");
    UserInfo::SetAppleId("a-3");
    EXPECT_EQ(platform.prefs().getString("PlayerFacebookID"), "fb-1");
    EXPECT_EQ(platform.prefs().getString("PlayerGoogleID"), "g-2");
    EXPECT_EQ(platform.prefs().getString("PlayerAppleID"), "a-3");
    EXPECT_FALSE(platform.prefs().dirty());  // written at once
  }
  qv::Platform reopened(folder_.string());
  EXPECT_EQ(UserInfo::FacebookID(), "fb-1");
  EXPECT_EQ(UserInfo::GoogleID(), "g-2");
  EXPECT_EQ(UserInfo::AppleId(), "a-3");
}

}  // namespace

namespace {

// The timer counts up to 300 seconds while the label shows what is left. From 299 the first step
// shows 300 - 299 = 1 second; the next shows zero, adds the point and restarts the timer. With
// power now at 100, further steps change nothing.
TEST_F(UserInfoTest, RegenerationCountsDownAndAddsAPoint) {
  UserInfo::Power = 99;
  UserInfo::TimerPower = 299;
  struct Expected {
    const char* text;
    bool gained;
    int32_t power;
    int32_t timer;
  };
  const Expected steps[] = {
      {"00:01", false, 99, 300},
      {"00:00", true, 100, 0},
      {"", false, 100, 0},  // full: the count stays at 05:00 and the label is empty
      {"", false, 100, 0},
  };
  for (const Expected& e : steps) {
    const UserInfo::PowerStep step = UserInfo::StepPowerRegeneration();
    EXPECT_EQ(step.timerText, e.text);
    EXPECT_EQ(step.gainedPoint, e.gained);
    EXPECT_EQ(UserInfo::Power, e.power);
    EXPECT_EQ(UserInfo::TimerPower, e.timer);
  }
}

TEST_F(UserInfoTest, TimerOutsideItsRangeIsClampedSoAPointStillComes) {
  // The timer is held within 0 to 300: 301 and 100000 become 300, -4 becomes 0, and 300 itself is
  // allowed.
  const std::pair<int32_t, int32_t> cases[] = {{301, 300}, {100000, 300}, {-4, 0}, {300, 300}};
  for (const auto& [sent, kept] : cases) {
    Object answer = loginAnswer();
    answer.putInt("power", 10).putInt("timer_power", sent);
    UserInfo::ParseUserInfo(answer);
    EXPECT_EQ(UserInfo::TimerPower, kept) << sent;
  }
  // From 300 the very next step gives the point.
  EXPECT_TRUE(UserInfo::StepPowerRegeneration().gainedPoint);
  // The last case left power at 10 with the timer at 300, so this one step brings it to 11.
  EXPECT_EQ(UserInfo::Power, 11);
}

TEST_F(UserInfoTest, RegenerationStartsAtFiveMinutes) {
  UserInfo::Power = 10;
  UserInfo::TimerPower = 0;
  EXPECT_EQ(UserInfo::StepPowerRegeneration().timerText, "05:00");
  EXPECT_EQ(UserInfo::StepPowerRegeneration().timerText, "04:59");
  // Each step shows the remaining time before it advances the timer, so two steps show 05:00 and
  // 04:59 and leave the timer at 2.
  EXPECT_EQ(UserInfo::TimerPower, 2);
}

TEST_F(UserInfoTest, RegenerationRoutineStepsOncePerSecond) {
  qv::Engine engine;
  // An empty component, needed only because a routine has to be started on one.
  struct Host : qv::Component {};
  Host* host = qv::GameObject::create("Controller")->addComponent<Host>();
  UserInfo::Power = 5;
  // From 298 the steps show 00:02 at once, 00:01 after one second and 00:00 with the point after
  // two.
  UserInfo::TimerPower = 298;
  std::vector<UserInfo::PowerStep> seen;
  host->startRoutine(
      UserInfo::RunPowerRegeneration([&](const UserInfo::PowerStep& s) { seen.push_back(s); }));
  ASSERT_EQ(seen.size(), 1u);  // the first step runs at once
  // Stopping at 2.5 seconds keeps half a second of distance to the steps at 2 and 3, so small
  // rounding in the frame times cannot change the count.
  engine.runFrames(25, 0.1);   // 2.5 s
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].timerText, "00:00");
  EXPECT_TRUE(seen[2].gainedPoint);
  EXPECT_EQ(UserInfo::Power, 6);
}

}  // namespace
