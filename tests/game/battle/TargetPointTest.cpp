/*
 * Checks the boss health gauge and the steps that follow a boss's death. Each test gets its boss
 * from the fixture, drives it through the gauge or ActionBeAttack, and lets the virtual clock run
 * to a chosen moment before looking. What the gauge shows is read from its sprites, texts and
 * local positions, while turn and reward steps are read from the fixture's manager, which keeps
 * named calls with their times, and from captured log lines. The death tests share one timeline
 * that starts at the killing hit, so their waits build on each other and cannot be reordered.
 */
#include "FigureFixture.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/TextMesh.h"
#include "game/shared/NamePrefabConfig.h"

namespace figuretest {
namespace {

using TargetPointTest = FigureFixture;

// A battle atlas with the three bar sizes, 240, 300 and 360 pixels wide.
std::shared_ptr<qv::SpriteAtlas> barAtlas() {
  auto atlas = std::make_shared<qv::SpriteAtlas>("GamePlayAtlas", nullptr);
  for (int size = 1; size <= 3; ++size) {
    for (const char* base : {"hpBarBoss", "hpBossEmpty", "hpBarBossLayer"}) {
      auto s = std::make_shared<qv::Sprite>();
      s->name = base + std::to_string(size);
      s->w = 180 + 60 * size;
      s->h = 30;
      atlas->add(s);
    }
  }
  return atlas;
}

TEST_F(TargetPointTest, BarSizeBadgesAndSpritesFollowFullHp) {
  // The atlas goes in before a gauge is filled, because the sprite names checked below exist only
  // in it.
  manager->GamePlayAtlas = barAtlas();
  struct Case {
    int32_t maxHp;
    int32_t size;
    float counterX, levelX;
  };
  // The cases sit on both sides of each limit: 5000 HP still takes size 1 and 5001 takes size 2,
  // 10000 stays at size 2 and 10001 takes size 3. As the bar widens, the counter moves right and
  // the level label moves left.
  for (const Case& c :
       {Case{1, 1, -0.1f, -1.47f}, Case{5000, 1, -0.1f, -1.47f}, Case{5001, 2, 0.2f, -1.69f},
        Case{10000, 2, 0.2f, -1.69f}, Case{10001, 3, 0.45f, -1.98f}}) {
    TargetPoint* gauge = TargetPoint::MakeGauge(nullptr)->getComponent<TargetPoint>();
    BossController* boss = makeBoss(13, 2);
    gauge->InitData(boss, c.maxHp, ConditionTargetPoint(Enums::TypeConditionTargetPoint::Move, 3));
    const std::string n = std::to_string(c.size);
    EXPECT_EQ(TargetPoint::BarSize(c.maxHp), c.size);
    EXPECT_EQ(gauge->healthBar->sprite->name, "hpBarBoss" + n) << c.maxHp;
    EXPECT_EQ(gauge->maskSprite->sprite->name, "hpBarBoss" + n);
    EXPECT_EQ(gauge->healthBarEmpty->sprite->name, "hpBossEmpty" + n);
    EXPECT_EQ(gauge->healthBarLayer->sprite->name, "hpBarBossLayer" + n);
    // Sprite pixels become world units at 100 to one, so size 2 with 300 pixels gives a bar 3.0
    // wide.
    EXPECT_FLOAT_EQ(gauge->deltaWidthBar, float(180 + 60 * c.size) / 100.0f);
    EXPECT_FLOAT_EQ(gauge->transformInfoSkill->localPosition().x, c.counterX);
    EXPECT_FLOAT_EQ(gauge->transformLevel->localPosition().x, c.levelX);
    EXPECT_EQ(gauge->hp, c.maxHp);
    EXPECT_EQ(gauge->maxHp, c.maxHp);
    EXPECT_EQ(gauge->txtAngryPoint->text(), "0/3");
    EXPECT_FALSE(gauge->txtHitPoint->gameObject()->activeSelf());
  }
}

// The bar's x is (HP / full HP - 1) times its width, so 200 of 400 HP on a 2.4 wide bar gives
// -1.2. A preview only moves the picture: GetHp keeps its value and a cancel brings the bar back
// to it.
TEST_F(TargetPointTest, PreviewBeyondRemainingHpAndCancel) {
  BossController* boss = makeBoss(12, 1);  // 400 HP, bar 2.4 wide
  TargetPoint* gauge = boss->GetGauge();
  gauge->MinusHitPoint(-200);
  stepSeconds(0.6);
  EXPECT_EQ(gauge->GetHp(), 200);
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -1.2f);
  EXPECT_FLOAT_EQ(gauge->healthBarLayer->transform().localPosition().x, -1.2f);

  gauge->ShowVirtualHealthBarBeforeAttack(300);
  EXPECT_EQ(gauge->txtHitPoint->text(), "300/200");
  EXPECT_TRUE(gauge->txtHitPoint->gameObject()->activeSelf());
  // The preview leaves 200 - 300 = -100 HP, and (-0.25 - 1) * 2.4 = -3.0, further left than the
  // -2.4 of an empty bar.
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -3.0f) << "not clamped";
  stepSeconds(0.2);
  EXPECT_NEAR(gauge->txtHitPoint->transform().localScale().x, 0.31f, 0.011f);

  gauge->ShowCurrentHealthBard();
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -1.2f);
  EXPECT_FLOAT_EQ(gauge->healthBarLayer->transform().localPosition().x, -1.2f);
  EXPECT_FALSE(gauge->txtHitPoint->gameObject()->activeSelf());
  EXPECT_EQ(gauge->txtHitPoint->text(), "0/200");
}

TEST_F(TargetPointTest, HitsAndHealsStayWithinZeroAndFull) {
  BossController* boss = makeBoss(13, 2);  // 100 HP
  TargetPoint* gauge = boss->GetGauge();
  gauge->BuffHitPoint(50);
  EXPECT_EQ(gauge->GetHp(), 100) << "heal at full changes nothing";
  gauge->ShowVirtualHealthBarBeforeAttack(40);
  gauge->MinusHitPoint(-40);
  // 60 of 100 HP gives (0.6 - 1) * 2.4 = -0.96, and it must hold with no frame run after the hit.
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -0.96f) << "jumps on a hit";
  stepSeconds(0.15);
  // Only the part before the slash is fixed here; the HP behind it is still counting down and
  // reaches 60 by the later check.
  EXPECT_EQ(gauge->txtHitPoint->text().rfind("40/", 0), 0u);
  stepSeconds(0.2);
  EXPECT_EQ(gauge->txtHitPoint->text(), "40/60") << "the number ran down to the new HP";
  gauge->BuffHitPoint(20);
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -0.96f) << "slides on a heal";
  stepSeconds(0.35);
  // The heal brings 60 to 80 HP, so the bar ends at (0.8 - 1) * 2.4 = -0.48.
  EXPECT_FLOAT_EQ(gauge->healthBar->transform().localPosition().x, -0.48f);
  // The hit is far larger than the 80 HP left, and HP stops at 0 instead of going negative.
  gauge->MinusHitPoint(-500);
  EXPECT_EQ(gauge->GetHp(), 0);
}

// Moves 1 and 2 get the normal attack, move 3 the skill, then the counter starts again.
TEST_F(TargetPointTest, BossAttacksTwiceThenCastsItsSkillOnTheThirdMove) {
  qv::LogCapture log;
  BossController* boss = makeBoss(12, 1);
  PetController* pet = makePet(1, 1);
  boss->SetHeroEnemy({pet});
  pet->SetHeroEnemy({boss});
  TargetPoint* gauge = boss->GetGauge();
  std::vector<std::string> actions;
  for (int move = 1; move <= 4; ++move) {
    const int skillsBefore = log.count("HeroSkill");
    const int turnsBefore = manager->count("CallNextTurn");
    // Four hits of 10 leave the 400 HP boss alive, so each one is answered by a boss turn.
    boss->ActionBeAttack(-10, true);
    EXPECT_FALSE(manager->AllowAction);
    EXPECT_EQ(gauge->txtAngryPoint->text(), std::to_string(move == 4 ? 1 : move) + "/3");
    // 0.95 s stops just short of the 1 s wait, and the 0.1 s further down crosses it.
    stepSeconds(0.95);
    EXPECT_NE(current(boss), "attack") << "the action waits 1 s";
    EXPECT_EQ(log.count("HeroSkill"), skillsBefore);
    stepSeconds(0.1);
    // A skill is recognised by a new HeroSkill log line; otherwise the name of the running
    // animation tells what the boss did.
    actions.push_back(log.count("HeroSkill") > skillsBefore ? "skill" : current(boss));
    // Long enough for the action to finish, so that the turn is handed over exactly once before
    // the next hit.
    stepSeconds(3.0);
    EXPECT_EQ(manager->count("CallNextTurn"), turnsBefore + 1) << "move " << move;
    EXPECT_TRUE(manager->AllowAction);
  }
  EXPECT_EQ(actions, (std::vector<std::string>{"attack", "attack", "skill", "attack"}));
  EXPECT_EQ(gauge->conditionTargetPoint->ConditionValue, 1);
  EXPECT_GE(log.count("bossTurn"), 4);
}

TEST_F(TargetPointTest, CounterOf9999IsHiddenButStillCounts) {
  BossController* boss = makeBoss(13, 2);  // skill 8: turn 9999
  TargetPoint* gauge = boss->GetGauge();
  EXPECT_FALSE(gauge->transformInfoSkill->gameObject()->activeSelf());
  // Each call raises the counter by one, although the badge that shows it is switched off.
  gauge->CheckReduceIdleMoving();
  gauge->CheckReduceIdleMoving();
  EXPECT_EQ(gauge->conditionTargetPoint->ConditionValue, 2);
  EXPECT_EQ(gauge->txtAngryPoint->text(), "2/9999");
}

// Fixture for the death sequence. kill stores the clock time in start just before the hit, and
// since measures recorded calls from there, so it is only meaningful after a kill.
class DeathTest : public FigureFixture {
 protected:
  // Kills a boss at position index of node 1 (three bosses, 10 experience, 50 gold).
  BossController* kill(int32_t index) {
    manager->bossIndex = index;
    BossController* boss = makeBoss(13, index);
    // Set to true first, so that a test can see the death turn it off again.
    manager->SetAllowAction(true);
    start = engine.clock().time();
    boss->ActionBeAttack(-100, true);
    return boss;
  }
  // Objects already marked for destruction may still be in the scene list, so they are left out of
  // the count.
  int particles(const std::string& name) {
    int n = 0;
    for (const auto& go : engine.scenes().objects())
      n += !go->isDestroying() && go->name() == name;
    return n;
  }
  // Looks at the first call of that name only and gives -1 when there is none, a value no real
  // delay can have.
  double since(const std::string& call) const {
    const Call* c = manager->first(call);
    return c ? c->time - start : -1;
  }
  double start = 0;
};

// The steps expected after the hit are the reward panel at 1.2 s, the server message at 1.4 s and
// the next boss at 1.7 s. The waits add up to looks at 1.1, 1.25, 1.5, 1.9 and 3.4 s, each between
// two steps.
TEST_F(DeathTest, SequenceOrderAndTiming) {
  qv::LogCapture log;
  BossController* boss = kill(1);
  EXPECT_FALSE(manager->AllowAction);
  EXPECT_EQ(manager->count("CheckLogicEndGame"), 1);
  EXPECT_FALSE(log.contains("bossTurn")) << "a dead boss takes no turn";
  stepSeconds(1.1);
  EXPECT_NE(boss->transform().position().x, 0.0f) << "shaking";
  EXPECT_EQ(manager->count("ShowExpAndGoldOfUser"), 0);
  stepSeconds(0.15);
  EXPECT_NEAR(since("ShowExpAndGoldOfUser"), 1.2, 0.03) << "after 0.2 s delay + 1 s shake";
  EXPECT_EQ(boss->transform().position().x, 0.0f);
  EXPECT_EQ(manager->shownExp, 0);
  stepSeconds(0.25);
  EXPECT_NEAR(since("send:UpdateAfterBossDie"), 1.4, 0.03) << "once the panel is in";
  EXPECT_EQ(manager->first("send:UpdateAfterBossDie")->detail, R"({"node":1})");
  EXPECT_EQ(UserInfo::ExpStorage, 10);
  EXPECT_EQ(UserInfo::Gold, 0) << "gold only at the last boss";
  // The 50 gold is already logged for this boss although the user's total has not changed.
  EXPECT_TRUE(log.contains("gold 50"));
  const int flying = particles("EffectExpGain");
  EXPECT_GE(flying, 4);
  EXPECT_LE(flying, 6);
  EXPECT_EQ(pool->CountInUse(NamePrefabConfig::ExplosionBossDie), 1u);
  EXPECT_EQ(pool->CountInUse(NamePrefabConfig::ExplosionBossGift), 1u);
  EXPECT_LT(boss->skeletonAnimation->color.a, 1.0f) << "fading";
  stepSeconds(0.4);
  EXPECT_NEAR(since("CallNextBoss"), 1.7, 0.03) << "after the 0.5 s fade";
  EXPECT_FALSE(boss->GetGauge()->gameObject()->activeSelf());
  EXPECT_EQ(boss->skeletonAnimation->color.a, 0.0f);
  stepSeconds(1.5);
  EXPECT_EQ(particles("EffectExpGain"), 0);
  EXPECT_EQ(manager->shownExp, 10) << "the counter ran to the new value";
  EXPECT_EQ(manager->count("TweenUserInfoToHide"), 1);
}

TEST_F(DeathTest, LastBossGivesGoldAndMoreParticles) {
  kill(3);
  // 1.45 s is just after the rewards are granted at about 1.4 s, while the particles are still
  // flying.
  stepSeconds(1.45);
  const int exp = particles("EffectExpGain");
  const int gold = particles("EffectGoldGain");
  EXPECT_GE(exp, 8);
  EXPECT_LE(exp, 12);
  EXPECT_GE(gold, 8);
  EXPECT_LE(gold, 12);
  EXPECT_EQ(UserInfo::Gold, 50);
  stepSeconds(2.0);
  EXPECT_EQ(manager->shownGold, 50);
  EXPECT_EQ(manager->count("TweenUserInfoToHide"), 2);
}

// Experience adds up to 3 * 10 = 30, while gold stays at one payment of 50, given with the third
// boss.
TEST_F(DeathTest, ThreeDeathsGrantExperienceEachTimeAndGoldOnce) {
  for (int32_t i = 1; i <= 3; ++i) {
    kill(i);
    stepSeconds(3.5);
  }
  EXPECT_EQ(UserInfo::ExpStorage, 30);
  EXPECT_EQ(UserInfo::Gold, 50);
  EXPECT_EQ(manager->count("send:UpdateAfterBossDie"), 3);
  EXPECT_EQ(manager->count("CallNextBoss"), 3);
}

// With no reward to give, nothing is sent and no explosion is taken from the pool, yet the next
// boss must still be called or the battle would stop here.
TEST_F(DeathTest, NodeWithoutRecordOrExperienceStillHandsOver) {
  struct Case {
    int32_t node;
    int sends;
  };
  for (const Case& c : {Case{2, 0}, Case{99, 0}}) {
    manager->node = c.node;
    // Clearing the calls keeps the counts below per node; otherwise the second node would see the
    // first one's CallNextBoss.
    manager->calls.clear();
    kill(1);
    stepSeconds(3.0);
    EXPECT_EQ(manager->count("send:UpdateAfterBossDie"), c.sends) << "node " << c.node;
    EXPECT_EQ(manager->count("CallNextBoss"), 1) << "node " << c.node;
    EXPECT_EQ(UserInfo::ExpStorage, 0);
    EXPECT_EQ(pool->CountOf(NamePrefabConfig::ExplosionBossDie), 0u);
  }
}

}  // namespace
}  // namespace figuretest
