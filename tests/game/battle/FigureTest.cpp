/*
 * Runs the figures through short timed scenes: make them, set them against each other, start an
 * attack or animation, step past the moment something is due, then read animation names, pool
 * counts, HP and recorded calls. Damage comes from the manager's per-turn totals and lands only
 * with a flagged shot, so a test sets enemies, damage and flag before it shoots and then waits out
 * the flight. Further tests cover stats from records and overrides, the handling of missing data,
 * and figures built from JSON templates.
 */
#include "FigureFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TemplateStore.h"
#include "game/battle/BattleFigures.h"

namespace figuretest {
namespace {

using FigureTest = FigureFixture;

// The cases fit skin bands five levels wide, (level - 1) / 5 + 1 in whole numbers: 5 gives 1, 6
// gives 2, 15 gives 3 and 21 gives 5.
TEST_F(FigureTest, MonsterTakesItsRecordAndTheSkinOfItsLevel) {
  struct Case {
    int32_t level;
    std::string skin;
  };
  for (const Case& c :
       {Case{1, "lvl1"}, Case{5, "lvl1"}, Case{6, "lvl2"}, Case{15, "lvl3"}, Case{21, "lvl5"}}) {
    PetController* pet = makePet(3, c.level);
    EXPECT_EQ(pet->skeletonAnimation->initialSkinName(), c.skin) << "level " << c.level;
    EXPECT_EQ(pet->GetBranch(), 3);
    EXPECT_EQ(pet->GetMaxHp(), 120);
    EXPECT_FLOAT_EQ(pet->GetDamage(), 12.5f);
    EXPECT_FLOAT_EQ(pet->GetDamageByLevel(), 12.5f * GameUtilities::CalcuBonusByLevel(c.level));
    // The plain getters return the record's value whatever the level; only the ByLevel ones apply
    // the bonus. HP is cut to a whole number after the multiplication, so the expectation has to
    // cast in the same place.
    EXPECT_EQ(pet->GetMaxHpByLevel(), int32_t(120.0f * GameUtilities::CalcuBonusByLevel(c.level)));
    engine.runFrame(kFrame);  // "normal" is queued and starts at the next update
    EXPECT_EQ(current(pet), "normal");
    EXPECT_EQ(pet->GetSortingGroup()->sortingLayerName, "Pet");
    EXPECT_EQ(pet->GetSortingGroup()->sortingOrder, 6);
  }
}

TEST_F(FigureTest, LevelUpSwitchesSkinOnlyAcrossABand) {
  PetController* pet = makePet(1, 5);
  pet->HeroLevelUp(6);
  EXPECT_EQ(pet->skeletonAnimation->initialSkinName(), "lvl2");
  EXPECT_EQ(current(pet), "upgrade");
  // 6 to 7 stays inside the second band, so the skin must not change. No frame runs between the
  // two level-ups, so 0.95 s from here outlasts the 0.9 s animation.
  pet->HeroLevelUp(7);
  EXPECT_EQ(pet->skeletonAnimation->initialSkinName(), "lvl2");
  stepSeconds(0.95);
  EXPECT_EQ(current(pet), "normal") << "upgrade played once, then normal";
}

// A count of 2 means three passes, 3 x 0.8 = 2.4 s. The looks fall at 0.5, 1.5, 2.3 and 2.6 s, the
// last one just after the third pass ends.
TEST_F(FigureTest, AnimationWithCountPlaysCountPlusOneTimesThenNormal) {
  PetController* pet = makePet(1, 1);
  pet->HeroHappy(false, 2);  // 0.8 s a pass
  stepSeconds(0.5);
  EXPECT_EQ(current(pet), "happy");
  stepSeconds(1.0);
  EXPECT_EQ(current(pet), "happy") << "second pass";
  stepSeconds(0.8);
  EXPECT_EQ(current(pet), "happy") << "third pass";
  stepSeconds(0.3);
  EXPECT_EQ(current(pet), "normal");
  EXPECT_GE(pet->timeIdle, 9.5f);
  EXPECT_LE(pet->timeIdle, 14.0f);
}

TEST_F(FigureTest, IdleFlourishAfterTheCountdownThenNormalAgain) {
  PetController* pet = makePet(1, 1);
  // The wait is read from the figure, not assumed, because it varies within a range.
  const float wait = pet->timeIdle;
  stepSeconds(wait + 0.05);
  EXPECT_GT(pet->timeIdle, 9000) << "idle queued, countdown parked";
  // A pass of "normal" lasts 1 s, so after 1.1 s "idle" must have begun. It lasts 0.8 s, so it is
  // still on only if more than 0.3 s of that pass were left; the durations and the seed decide
  // this.
  stepSeconds(1.1);  // the current pass of normal ends, idle plays
  EXPECT_EQ(current(pet), "idle");
  // 0.9 s outlasts the 0.8 s flourish, and the parked countdown must be back in its normal range.
  stepSeconds(0.9);
  EXPECT_EQ(current(pet), "normal");
  EXPECT_LE(pet->timeIdle, 14.0f);
}

// Links of up to 4 pieces use level 1, 5 and 6 level 2, 7 and 8 level 3, and 9 or more level 4.
// The pet's id and branch are both 3, so the first number in the name could be either.
TEST_F(FigureTest, ProjectileAndImpactChosenByLinkLength) {
  BossController* boss = makeBoss(12, 1);
  PetController* pet = makePet(3, 1);
  pet->SetHeroEnemy({boss});
  struct Case {
    int32_t count;
    int32_t level;
  };
  for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{5, 2}, Case{6, 2}, Case{7, 3}, Case{8, 3},
                        Case{9, 4}, Case{30, 4}}) {
    const std::string projectile = "Projectile_3_" + std::to_string(c.level);
    const std::string impact = "Impact_3_" + std::to_string(c.level);
    const size_t before = pool->CountInUse(projectile);
    // The count has to be set before each shot, because shooting uses it up and puts it back to 0.
    pet->SetCountPiece(c.count);
    pet->ShootSkill();
    EXPECT_EQ(pet->countPiece, 0);
    EXPECT_EQ(pool->CountInUse(projectile), before + 1) << "count " << c.count;
    stepSeconds(0.32);
    EXPECT_EQ(pool->CountInUse(impact), 1u) << "count " << c.count;
    // Both effects must be back in the pool before the next case, since neighbouring cases share
    // names and the impact is counted from zero.
    stepSeconds(1.6);
    EXPECT_EQ(pool->CountInUse(projectile), 0u);
    EXPECT_EQ(pool->CountInUse(impact), 0u);
  }
  // A boss's bullet and impact carry its id at every level.
  boss->SetHeroEnemy({pet});
  // 9 pieces would give a pet the level 4 projectile, but the boss's names carry no level. Neither
  // side's shot is flagged, so no hit is recorded and the impact's sound is the last call.
  boss->SetCountPiece(9);
  boss->ShootSkill();
  EXPECT_EQ(pool->CountInUse("BulletBoss12"), 1u);
  stepSeconds(0.32);
  EXPECT_EQ(pool->CountInUse("ImpactBoss12"), 1u);
  EXPECT_EQ(manager->calls.back().detail, "Boss_Beat");
}

TEST_F(FigureTest, FlaggedHitLandsOnTheBossAndOnlyThen) {
  BossController* boss = makeBoss(12, 1);
  PetController* pet = makePet(1, 1);
  PetController* other = makePet(3, 1, {1, -1, 0});
  pet->SetHeroEnemy({boss});
  other->SetHeroEnemy({boss});
  // The damage is the manager's total for the turn, not the pet's own 10: 400 - 30 leaves 370.
  // Both shots explode, but only the flagged one takes HP and moves the gauge's condition by one.
  manager->MyDamageInTurn = 30;
  other->ShootSkill();  // not flagged: shoots and explodes only
  pet->SetAttackShowDamage(true);
  pet->ShootSkill();
  stepSeconds(0.35);
  EXPECT_EQ(boss->GetGauge()->GetHp(), 370);
  EXPECT_EQ(boss->GetGauge()->conditionTargetPoint->ConditionValue, 1);
  // The flag is spent by the hit, so every damaging shot has to be flagged anew.
  EXPECT_FALSE(pet->IsAttackToHurt);
  EXPECT_EQ(pool->CountInUse("Impact_1_1"), 1u);
  EXPECT_EQ(pool->CountInUse("Impact_3_1"), 1u);
  EXPECT_EQ(current(boss), "beaten");
  // A hit that is not flagged changes nothing.
  boss->ActionBeAttack(-50, false);
  EXPECT_EQ(boss->GetGauge()->GetHp(), 370);
  EXPECT_EQ(boss->GetGauge()->conditionTargetPoint->ConditionValue, 1);

  // The boss's flagged shot lands on a member of the party and hits the player's health.
  boss->SetHeroEnemy({pet, other});
  manager->OpponentDamageInTurn = 7;
  boss->SetAttackShowDamage(true);
  boss->ShootSkill();
  stepSeconds(0.35);
  EXPECT_EQ(manager->count("UpdateHitPoint"), 1);
  EXPECT_EQ(manager->first("UpdateHitPoint")->detail, "-7 mine");
  // Either member of the party may be the target, so the check accepts both.
  EXPECT_TRUE(current(pet) == "beaten" || current(other) == "beaten");
}

TEST_F(FigureTest, TargetDefaultsToTheFirstOfTheOtherSide) {
  BossController* a = makeBoss(12, 1);
  BossController* b = makeBoss(13, 2);
  PetController* pet = makePet(1, 1);
  pet->SetHeroEnemy({a, b});
  EXPECT_EQ(pet->GetHeroTarget(), a);
  pet->SetHeroTarget(b);
  EXPECT_EQ(pet->GetHeroTarget(), b);
  // Null does not mean no target: it drops the chosen one and brings back the default, the first
  // enemy in the list.
  pet->SetHeroTarget(nullptr);
  EXPECT_EQ(pet->GetHeroTarget(), a);
}

TEST_F(FigureTest, ChannelingEffectComesFromThePoolOnce) {
  PetController* pet = makePet(3, 1);
  pet->ShowEffectChanneling();
  // A second call while the effect is up must not take another from the pool, as only one would be
  // given back.
  pet->ShowEffectChanneling();
  EXPECT_EQ(pool->CountInUse("HexagonZone3"), 1u);
  EXPECT_EQ(current(pet), "ready");
  pet->DestroyEffectChanneling();
  // The count is read after a frame, which gives the effect time to return to the pool.
  engine.runFrame(kFrame);
  EXPECT_EQ(pool->CountInUse("HexagonZone3"), 0u);
  EXPECT_FALSE(pet->EffectChanneling);
}

TEST_F(FigureTest, BossStatsComeFromItsRecordAndTheNodeOverride) {
  BossController* first = makeBoss(12, 1);
  // makeBoss passes level 1, so 4 can only come from the node's override.
  EXPECT_EQ(first->GetLevel(), 4) << "boss1 override";
  // The record's "7_1" is split at the underscore, and the first number becomes the active skill.
  // That skill's "turn" of 3 is the gauge's condition below.
  EXPECT_EQ(first->listSkill, (std::vector<int32_t>{7, 1}));
  EXPECT_EQ(first->skillID, 7);
  EXPECT_EQ(first->GetSortingGroup()->sortingLayerName, "Boss");
  EXPECT_EQ(first->GetSortingGroup()->sortingOrder, 5);
  TargetPoint* gauge = first->GetGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(&gauge->transform().parent()->gameObject()->transform(), first->barTransform);
  EXPECT_TRUE(gauge->gameObject()->activeSelf());
  EXPECT_EQ(gauge->maxHp, 400);
  EXPECT_EQ(gauge->conditionTargetPoint->ConstConditionValue, 3);
  BossController* second = makeBoss(13, 2);
  EXPECT_EQ(second->GetLevel(), 1);
  EXPECT_EQ(second->GetGauge()->maxHp, 100);
  // Index 4 uses the same record as the first boss but another override. GetMaxHp still returns
  // the record's 400, while hp and the gauge hold 300, so the three are not interchangeable.
  BossController* fourth = makeBoss(12, 4);
  EXPECT_EQ(fourth->GetMaxHp(), 400) << "the record's value";
  EXPECT_EQ(fourth->hp, 300);
  EXPECT_EQ(fourth->GetGauge()->maxHp, 300) << "the gauge is built from the override";
  EXPECT_FLOAT_EQ(fourth->GetDamage(), 9.0f);
  EXPECT_EQ(fourth->GetLevel(), 0) << "a level that is no number reads as 0";
}

TEST_F(FigureTest, UnownedPartyMonsterFightsAtLevelOneAndIsLogged) {
  qv::LogCapture log;
  EXPECT_EQ(PetController::PartyLevelOf(1), 6);
  EXPECT_FALSE(log.contains("not owned"));
  EXPECT_EQ(PetController::PartyLevelOf(4), 1);
  EXPECT_TRUE(log.contains("Party monster 4 is not owned"));
  // With no list at all the monster counts as unowned too, and the level falls back to 1.
  UserInfo::ListMonster.reset();
  EXPECT_EQ(PetController::PartyLevelOf(1), 1);
}

TEST_F(FigureTest, MissingFigureTemplateIsSkippedWithAnError) {
  qv::LogCapture log;
  qv::TemplateStore store;
  EXPECT_EQ(BattleFigures::CreateFigure(store, nullptr, "Boss99", nullptr), nullptr);
  EXPECT_TRUE(log.contains("no figure template Boss99"));
  ASSERT_TRUE(store.addJson(R"({"name":"Plain","root":{"name":"Plain"}})", "plain.json").ok());
  // This template exists but has no figure component, so the object is built before the fault
  // shows and has to be removed again. The frame that follows lets the removal take effect.
  EXPECT_EQ(BattleFigures::CreateFigure(store, store.find("Plain"), "Plain", nullptr), nullptr);
  EXPECT_TRUE(log.contains("Plain has no figure component"));
  engine.runFrame(kFrame);
  EXPECT_EQ(qv::GameObject::find("Plain"), nullptr) << "the half-made figure is removed";
}

TEST_F(FigureTest, BossWithoutLandingPointsGetsAGaugeOnItselfAndCanBeBeaten) {
  BossController* boss = makeBoss(13, 1, /*landing=*/false);
  TargetPoint* gauge = boss->GetGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->transform().parent(), &boss->transform());
  PetController* pet = makePet(1, 1);
  pet->SetHeroEnemy({boss});
  // Exactly the boss's 100 HP: the override for index 1 changes only the level. Reaching 0 is
  // enough to die.
  manager->MyDamageInTurn = 100;
  pet->SetAttackShowDamage(true);
  pet->ShootSkill();
  stepSeconds(0.35);
  EXPECT_TRUE(boss->IsDie());
  // Long enough for the 0.5 s death animation and what follows it; the next boss must be asked for
  // once, not on each frame spent dead.
  stepSeconds(2.0);
  EXPECT_EQ(manager->count("CallNextBoss"), 1);
}

}  // namespace
}  // namespace figuretest

namespace figuretest {
namespace {

TEST_F(FigureTest, BossTemplateFieldsReachTheFigure) {
  qv::ComponentRegistry registry;
  // The component types must be registered before the store reads a template that names them.
  BattleFigures::RegisterComponents(registry);
  qv::TemplateStore store(registry);
  // Object references in the fields are given by name and resolve to children of the same
  // template, although the children come later in the text.
  const char* json = R"({"name": "Boss12", "root": {"name": "Boss12",
    "components": [{"type": "BossController", "fields": {
      "sourceProject": {"object": "SourceProject"},
      "sourceProjectSkill": {"object": "SourceProjectSkill"},
      "targetTransform": [{"object": "T1"}, {"object": "T2"}, {"object": "T3"}],
      "barTransform": {"object": "BarTransform"}}}],
    "children": [{"name": "SourceProject", "position": [-0.6, 0.9, 0]},
                 {"name": "SourceProjectSkill"}, {"name": "T1"}, {"name": "T2"}, {"name": "T3"},
                 {"name": "BarTransform", "position": [0, 2.1, 0]}]}})";
  ASSERT_TRUE(store.addJson(json, "Boss12.json").ok());
  HeroController* figure =
      BattleFigures::CreateFigure(store, store.find("Boss12"), "Boss12", nullptr);
  auto* boss = dynamic_cast<BossController*>(figure);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->targetTransform.size(), 3u);
  ASSERT_NE(boss->sourceProject, nullptr);
  // The root stands at the origin, so the child's own x of -0.6 is also its place in the world.
  EXPECT_FLOAT_EQ(boss->GetTransformSourceProject().x, -0.6f);
  boss->InitData(manager, 12, false, 1, 1);
  ASSERT_NE(boss->GetGauge(), nullptr);
  EXPECT_EQ(boss->GetGauge()->transform().parent(), boss->barTransform);
}

}  // namespace
}  // namespace figuretest

namespace figuretest {
namespace {

TEST_F(FigureTest, AttackEventsShootNormalOrSkillProjectiles) {
  qv::LogCapture log;
  BossController* boss = makeBoss(12, 1);
  PetController* pet = makePet(1, 1);
  pet->SetHeroEnemy({boss});
  // 5 pieces give the level 2 projectile. At 0.32 s the event has fired but the shot is still in
  // flight, so it counts as in use.
  pet->SetCountPiece(5);
  pet->HeroAttack();
  stepSeconds(0.32);  // "attack" raises its event at 0.3 s
  EXPECT_EQ(pool->CountInUse("Projectile_1_2"), 1u);
  EXPECT_FALSE(log.contains("nameSkill"));
  // Lets the 0.8 s attack end before the skill starts. The first shot has used up the piece count,
  // so the skill's projectile is level 1.
  stepSeconds(1.0);
  pet->HeroSkill();
  // HeroSkill flags its own hit, with no SetAttackShowDamage beforehand.
  EXPECT_TRUE(pet->IsAttackToHurt);
  EXPECT_FALSE(pet->IsHeroAttack);
  stepSeconds(0.52);  // "attack2" at 0.5 s
  EXPECT_EQ(log.count("nameSkill Projectile_1_1"), 1);
  EXPECT_EQ(pool->CountInUse("Projectile_1_1"), 1u);
}

TEST_F(FigureTest, DisplayFigureTakesLayerLevelAndPresses) {
  auto* figure = makeFigure<HeroController>("Shown", {0, 0, 0});
  int clicks = 0, downs = 0;
  // No InitData and no manager here: the call alone sets layer, skin and handlers. The click
  // handler comes first and the press handler second; level 11 is the first of the third skin
  // band.
  figure->ForceInitAnimation([&] { ++clicks; }, [&] { ++downs; }, "Popup", 11);
  EXPECT_EQ(figure->skeletonAnimation->initialSkinName(), "lvl3");
  EXPECT_EQ(figure->GetSortingGroup()->sortingLayerName, "Popup");
  figure->onPointerDown({});
  figure->onPointerClick({});
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace figuretest
