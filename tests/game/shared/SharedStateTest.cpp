/*
 * Pins down constants, enum numbers and the behaviour of small state types. The enum numbers and
 * size are checked at compile time, the rest at run time. Nothing here needs an engine: the tests
 * read the shared globals directly and build HeroData and ConditionTargetPoint objects on the
 * spot.
 */
#include <gtest/gtest.h>

#include "game/shared/ConditionTargetPoint.h"
#include "game/shared/Enums.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/HeroData.h"
#include "game/shared/NamePrefabConfig.h"
#include "game/shared/Tags.h"

namespace {

// These values travel in data files and messages.
static_assert(static_cast<int32_t>(Enums::StatusGame::Lose) == 2);
static_assert(static_cast<int32_t>(Enums::DirectionHex::TopLeft) == 5);
static_assert(static_cast<int32_t>(Enums::DirectionDrag::Right) == 3);
static_assert(static_cast<int32_t>(Enums::TypeHexa::Mud) == 2);
static_assert(static_cast<int32_t>(Enums::TypeConditionTargetPoint::Move) == 1);
static_assert(static_cast<int32_t>(Enums::StatusNode::Future) == 2);
static_assert(static_cast<int32_t>(Enums::TypeShapeSkill::HorAndVer) == 4);
// Fixes the stored width at 32 bits, not only the numbers.
static_assert(sizeof(Enums::TypeShapeSkill) == 4);

TEST(SharedStateTest, ColourNumberedTemplateNames) {
  EXPECT_EQ(NamePrefabConfig::EffectExploActiveOf(8), "ExplosionActive8");
  EXPECT_EQ(NamePrefabConfig::EffectActiveOf(3), "EffectActive3");
  EXPECT_EQ(NamePrefabConfig::EffectAbsorbAttackOf(1), "EffectAbsorbHero1");
  EXPECT_EQ(NamePrefabConfig::HexagonZoneOf(5), "HexagonZone5");
  EXPECT_EQ(NamePrefabConfig::EffectActive1, "EffectActive1");
  EXPECT_EQ(NamePrefabConfig::EffectExploActive8, "ExplosionActive8");
  EXPECT_EQ(NamePrefabConfig::LightningLinked, "LightningLinked 2");
  EXPECT_EQ(GameConstant::PREFAB_BULLET + std::to_string(12), "BulletBoss12");
  EXPECT_EQ(Tags::BOSS, "Boss");
}

TEST(SharedStateTest, BoardHas50CellsFromGridSize) {
  // Odd columns hold one cell fewer than even ones, so the total is not simply GridSizeX times
  // GridSizeY.
  int cells = 0;
  for (int column = 0; column < GameStatic::GridSizeX; ++column)
    cells += column % 2 == 0 ? GameStatic::GridSizeY : GameStatic::GridSizeY - 1;
  EXPECT_EQ(cells, 50);
}

// Reads globals that last for the whole process, so a test that changes one must put it back or
// this one can fail by run order.
TEST(SharedStateTest, InitialGlobalState) {
  EXPECT_EQ(GameStatic::ScaleTile, 2.0f);
  EXPECT_EQ(GameStatic::ScaleHero, 1.0f);
  EXPECT_EQ(GameStatic::HeroRadius, 0.6f);
  EXPECT_EQ(GameStatic::MonsterIdAfterLoad, 0);
  EXPECT_FALSE(GameStatic::IsNextNode);
  EXPECT_EQ(GameStatic::RecentPositionMap, qv::Vec2(0.0f, 0.0f));
}

TEST(SharedStateTest, ConditionActsExactlyAtThreshold) {
  struct Case {
    int32_t value;
    bool acts;
    const char* shown;
  };
  // The match is equality and not "at least": with a threshold of 3, a value of 4 shows as 4/3 but
  // does not act.
  const Case cases[] = {{0, false, "0/3"}, {2, false, "2/3"}, {3, true, "3/3"}, {4, false, "4/3"}};
  for (const Case& c : cases) {
    ConditionTargetPoint condition(Enums::TypeConditionTargetPoint::Move, 3);
    EXPECT_EQ(condition.ConditionValue, 0);
    condition.ConditionValue = c.value;
    EXPECT_EQ(condition.CheckAction(), c.acts) << c.value;
    EXPECT_EQ(condition.GetStringShowGui(), c.shown);
  }
}

TEST(SharedStateTest, HeroExperienceIs64Bit) {
  HeroData hero(7, 2147483000LL, 3);
  hero.UpdateExp(1000);  // crosses 2^31
  EXPECT_EQ(hero.GetExp(), 2147484000LL);
  // Gives 4294967647. Adding INT32_MIN next leaves 2147483999, one less than before this step,
  // since INT32_MIN is one further from zero than INT32_MAX.
  hero.UpdateExp(INT32_MAX);
  EXPECT_EQ(hero.GetExp(), 2147484000LL + INT32_MAX);
  hero.UpdateExp(INT32_MIN);
  EXPECT_EQ(hero.GetExp(), 2147484000LL - 1);
  hero.SetExp(5);
  // Experience is not held at zero: 5 less 10 stays -5.
  hero.UpdateExp(-10);
  EXPECT_EQ(hero.GetExp(), -5);
  hero.SetLevel(9);
  EXPECT_EQ(hero.GetLevel(), 9);
  EXPECT_EQ(hero.GetID(), 7);
}

}  // namespace
