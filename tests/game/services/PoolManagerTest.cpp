/*
 * Exercises the object pool from warm-up through hand-out, timed give-back and reset to the loss
 * of its scene. InitPool() loads templates from the resource folder into a run-wide cache, adds
 * those of the current bosses for that one pool, and premakes inactive copies.
 * GetGameObjectByType() hands out the first inactive copy or makes another, and AddToPool()
 * switches it off again after a delay in game time. The fixture resets the cache, the loader's
 * folder and the default factory, all of them static, around the tests.
 */
#include "game/services/PoolManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/services/MainGameController.h"
#include "game/services/ResourceLoader.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/shared/GameStatic.h"
#include "game/shared/NamePrefabConfig.h"
#include "tests/game/services/PoolTestContent.h"

namespace {

// Delays in the tests are chosen against this step: 0.35 s, for example, falls between the third
// and the fourth frame.
constexpr double kFrame = 0.1;

class PoolManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // EffectHitText is the one template here that InitPool() does not premake, so tests use it
    // where they need an empty list.
    for (const std::string& name :
         {NamePrefabConfig::Hexa, NamePrefabConfig::BlueLightJump,
          NamePrefabConfig::LightningLinked, std::string("EffectHitText")})
      resources.addTemplate("Prefabs/GamePlay", name);
    ResourceLoader::SetFolder(std::make_shared<qv::ResourceFolder>(resources.root()));
    // A cache left from an earlier test would be used in place of the templates just written.
    GameStatic::PrefabGameplays.reset();
    PoolManager::SetDefaultFactory(std::make_shared<TemplatePoolFactory>());
    // Factory and folder are set before this point, so they are in place when a test calls
    // InitPool().
    poolObject = qv::GameObject::create("PoolManager");
    pool = poolObject->addComponent<PoolManager>();
  }
  void TearDown() override {
    GameStatic::PrefabGameplays.reset();
    PoolManager::SetDefaultFactory(nullptr);
    ResourceLoader::SetFolder(nullptr);
  }

  // Registers a bundle "boss<id>" holding that boss's bullet and impact templates.
  void addBossBundle(MainGameController& main, int id) {
    const std::string ids = std::to_string(id);
    qv::BundleWriter writer("boss" + ids);
    for (const std::string& name : {"BulletBoss" + ids, "ImpactBoss" + ids})
      writer.addText(name, qv::AssetType::Template, TempResourceFolder::templateJson(name));
    // The bundle goes through a real file and is read back. It lies at the root of the temporary
    // folder, outside Prefabs/GamePlay, so its templates can reach the pool only through the
    // controller. A failed ASSERT ends this helper, not the test that called it.
    auto written = writer.writeTo(resources.path("boss" + ids + ".zip"));
    ASSERT_TRUE(written.ok()) << written.error();
    auto bundle = qv::ContentBundle::fromFile(resources.path("boss" + ids + ".zip"));
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    main.AddAssetBundle("boss" + ids, *bundle);
  }

  std::vector<std::string> prefabNames() const {
    std::vector<std::string> names;
    for (const auto& p : pool->gameplayPrefabs)
      names.push_back(p->name());
    return names;
  }

  TempResourceFolder resources;
  qv::Engine engine;
  qv::GameObject* poolObject = nullptr;
  PoolManager* pool = nullptr;
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Warm-up makes 60, 8 and 20 copies of three types and none of the fourth, though all four
// templates end up in the cache. The copies are inactive, hang under the pool's object and carry
// the plain type name.
TEST_F(PoolManagerTest, InitPoolPremakesInactiveObjectsUnderThePool) {
  pool->InitPool();
  struct Expect {
    std::string type;
    size_t count;
  };
  for (const Expect& e : {Expect{NamePrefabConfig::Hexa, 60}, Expect{"BlueLightJump", 8},
                          Expect{"LightningLinked 2", 20}}) {
    auto objects = pool->ObjectsOfType(e.type);
    ASSERT_EQ(objects.size(), e.count) << e.type;
    for (qv::GameObject* o : objects) {
      EXPECT_FALSE(o->activeSelf()) << e.type;
      EXPECT_EQ(o->parent(), poolObject) << e.type;
      EXPECT_EQ(o->name(), e.type);
    }
  }
  EXPECT_TRUE(pool->ObjectsOfType("EffectHitText").empty());
  ASSERT_TRUE(GameStatic::PrefabGameplays.has_value());
  EXPECT_EQ(GameStatic::PrefabGameplays->size(), 4u);
}

TEST_F(PoolManagerTest, TemplatesAreReadOncePerRun) {
  pool->InitPool();
  // Gone from the folder: a later pool must still have it from the run-wide cache.
  resources.removeTemplate("Prefabs/GamePlay", "EffectHitText");
  qv::GameObject* second = qv::GameObject::create("SecondPool");
  PoolManager* other = second->addComponent<PoolManager>();
  other->InitPool();
  EXPECT_NE(other->GetPrefabByType("EffectHitText"), nullptr);
  EXPECT_NE(other->GetGameObjectByType("EffectHitText"), nullptr);
}

// Four shared templates plus bullet and impact of boss 12 make six in this pool, while the
// run-wide cache stays at four. Were the boss templates added to the cache, later pools would
// inherit them.
TEST_F(PoolManagerTest, BossTemplatesGoToThisPoolOnly) {
  auto* main = qv::GameObject::create("Main")->addComponent<MainGameController>();
  addBossBundle(*main, 12);
  // Boss 7 has no bundle registered: it adds nothing.
  main->CurrentListBoss = std::vector<int32_t>{12, 7};
  qv::LogCapture log;
  pool->InitPool();

  auto names = prefabNames();
  EXPECT_EQ(names.size(), 6u);
  EXPECT_TRUE(contains(names, "BulletBoss12"));
  EXPECT_TRUE(contains(names, "ImpactBoss12"));
  EXPECT_FALSE(contains(names, "BulletBoss7"));
  EXPECT_EQ(GameStatic::PrefabGameplays->size(), 4u);
  EXPECT_TRUE(log.contains("bossid 12 bullet BulletBoss12"));
  EXPECT_TRUE(log.contains("gameplayPrefabs 6"));

  qv::GameObject* bullet = pool->GetGameObjectByType("BulletBoss12");
  ASSERT_NE(bullet, nullptr);
  EXPECT_NE(bullet->findChild("Body"), nullptr);
  EXPECT_EQ(pool->GetGameObjectByType("BulletBoss7"), nullptr);
}

// A registered bundle is not enough: without a boss list on the controller its templates stay out.
TEST_F(PoolManagerTest, NoBossListMeansNoBossTemplates) {
  auto* main = qv::GameObject::create("Main")->addComponent<MainGameController>();
  addBossBundle(*main, 12);
  pool->InitPool();
  EXPECT_FALSE(contains(prefabNames(), "BulletBoss12"));
}

TEST_F(PoolManagerTest, AllInUseMakesOneMoreAndTheListKeepsIt) {
  pool->InitPool();
  std::vector<qv::GameObject*> premade = pool->ObjectsOfType(NamePrefabConfig::Hexa);
  std::vector<qv::GameObject*> taken;
  for (int i = 0; i < 60; ++i)
    taken.push_back(pool->GetGameObjectByType(NamePrefabConfig::Hexa));
  EXPECT_EQ(taken, premade);  // handed out in list order
  for (qv::GameObject* t : taken)
    EXPECT_TRUE(t->activeSelf());

  // All 60 premade copies are active now, so the pool has to make a 61st. It joins the list for
  // good, so the list grows to the highest number in use at one time.
  qv::GameObject* extra = pool->GetGameObjectByType(NamePrefabConfig::Hexa);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), extra), 0);
  EXPECT_EQ(pool->ObjectsOfType(NamePrefabConfig::Hexa).size(), 61u);

  // Giving everything back frees objects but never removes them.
  for (qv::GameObject* t : taken)
    pool->AddToPool(t, 0);
  pool->AddToPool(extra, 0);
  engine.runFrame(kFrame);
  EXPECT_EQ(pool->ObjectsOfType(NamePrefabConfig::Hexa).size(), 61u);
  // With everything free again the search starts at the head of the list, so the first premade
  // copy comes back and not the one returned last.
  EXPECT_EQ(pool->GetGameObjectByType(NamePrefabConfig::Hexa), premade[0]);
}

// c is given back before b, yet b is handed out first because it stands earlier in the list. The
// order of returns plays no part.
TEST_F(PoolManagerTest, FirstFreeIsTakenInListOrderNotReturnOrder) {
  pool->InitPool();
  qv::GameObject* a = pool->GetGameObjectByType("BlueLightJump");
  qv::GameObject* b = pool->GetGameObjectByType("BlueLightJump");
  qv::GameObject* c = pool->GetGameObjectByType("BlueLightJump");
  // Moved elsewhere by its user; still pooled.
  qv::GameObject* elsewhere = qv::GameObject::create("Board");
  b->transform().setParent(&elsewhere->transform());
  pool->AddToPool(c, 0);
  pool->AddToPool(b, 0);
  engine.runFrame(kFrame);
  // Giving back also moves the object under the pool again, wherever its user had put it.
  EXPECT_EQ(b->parent(), poolObject);
  EXPECT_EQ(pool->GetGameObjectByType("BlueLightJump"), b);
  EXPECT_EQ(pool->GetGameObjectByType("BlueLightJump"), c);
  EXPECT_TRUE(a->activeSelf());
}

// A delay of 0.35 s is still running after three frames (0.3 s) and over after the fourth (0.4 s).
// A delay of zero is not immediate either: the object stays active until the next frame.
TEST_F(PoolManagerTest, GiveBackWaitsGameTimeAndZeroMeansNextFrame) {
  pool->InitPool();
  qv::GameObject* now = pool->GetGameObjectByType("BlueLightJump");
  qv::GameObject* later = pool->GetGameObjectByType("BlueLightJump");
  pool->AddToPool(now, 0);
  pool->AddToPool(later, 0.35f);
  EXPECT_TRUE(now->activeSelf());  // not before the next frame
  engine.runFrame(kFrame);
  EXPECT_FALSE(now->activeSelf());
  engine.runFrames(2, kFrame);  // game time 0.3
  EXPECT_TRUE(later->activeSelf());
  engine.runFrame(kFrame);  // 0.4
  EXPECT_FALSE(later->activeSelf());
}

TEST_F(PoolManagerTest, GiveBackFollowsScaledGameTime) {
  pool->InitPool();
  qv::GameObject* o = pool->GetGameObjectByType("BlueLightJump");
  // At half speed a 0.1 s frame adds 0.05 s of game time, so a 0.2 s delay takes four frames
  // instead of two.
  qv::Time::setTimeScale(0.5);
  pool->AddToPool(o, 0.2f);
  engine.runFrames(3, kFrame);  // 0.15 s of game time
  EXPECT_TRUE(o->activeSelf());
  engine.runFrame(kFrame);
  EXPECT_FALSE(o->activeSelf());
  // The scale is set through a static call, so it is put back by hand.
  qv::Time::setTimeScale(1.0);
}

// Two give-backs are pending, due at 0.15 s and 0.45 s. The first frees the object by 0.2 s and it
// is taken again; the second falls due within the next four frames, which end at 0.6 s, and must
// be ignored because it belongs to the earlier use.
TEST_F(PoolManagerTest, DoubleGiveBackFreesAfterTheFirstDelay) {
  pool->InitPool();
  qv::GameObject* o = pool->GetGameObjectByType("BlueLightJump");
  pool->AddToPool(o, 0.15f);
  pool->AddToPool(o, 0.45f);
  engine.runFrames(2, kFrame);
  EXPECT_FALSE(o->activeSelf());
  // Handed out again before the second give-back is due: the stale one must not take it away.
  EXPECT_EQ(pool->GetGameObjectByType("BlueLightJump"), o);
  engine.runFrames(4, kFrame);
  EXPECT_TRUE(o->activeSelf());
  // A give-back asked for by the new user still works.
  pool->AddToPool(o, 0);
  engine.runFrame(kFrame);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(PoolManagerTest, ForeignObjectsAreParkedAndNeverHandedOut) {
  pool->InitPool();
  // It shares its name with a pooled type but was not made by the pool. Giving it back switches it
  // off and parks it under the pool, yet a request for that name makes a new object, so names
  // alone do not make an object pooled.
  qv::GameObject* stray = qv::GameObject::create("EffectHitText");
  pool->AddToPool(stray, 0);
  engine.runFrame(kFrame);
  EXPECT_FALSE(stray->activeSelf());
  EXPECT_EQ(stray->parent(), poolObject);
  qv::GameObject* made = pool->GetGameObjectByType("EffectHitText");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, stray);
  EXPECT_FALSE(stray->activeSelf());
}

TEST_F(PoolManagerTest, UnknownTypeYieldsNothingAndIsLogged) {
  pool->InitPool();
  qv::LogCapture log;
  EXPECT_EQ(pool->GetGameObjectByType("NoSuchThing"), nullptr);
  EXPECT_EQ(pool->GetPrefabByType("hexatile"), nullptr);  // names are exact
  EXPECT_TRUE(log.contains("return roi ne NoSuchThing"));
  EXPECT_TRUE(pool->ObjectsOfType("NoSuchThing").empty());
}

// No frame is run between the reset and the checks: unlike a give-back with zero delay, the reset
// takes effect inside the call.
TEST_F(PoolManagerTest, ResetPoolFreesEverythingAtOnce) {
  pool->InitPool();
  std::vector<qv::GameObject*> taken;
  for (int i = 0; i < 5; ++i)
    taken.push_back(pool->GetGameObjectByType(NamePrefabConfig::Hexa));
  taken.push_back(pool->GetGameObjectByType("LightningLinked 2"));
  pool->ResetPool();
  for (qv::GameObject* t : taken)
    EXPECT_FALSE(t->activeSelf());
  EXPECT_EQ(pool->GetGameObjectByType(NamePrefabConfig::Hexa), taken[0]);
}

// The last argument makes the copies start active, and the pool takes them back by itself after
// 0.5 s: still active after four frames, off after the fifth.
TEST_F(PoolManagerTest, WarmUpCopiesMadeActiveComeBackAfterHalfASecond) {
  pool->InitPool();
  pool->instantiateToPoolWithQuantity("EffectHitText", 3, true);
  auto made = pool->ObjectsOfType("EffectHitText");
  ASSERT_EQ(made.size(), 3u);
  for (qv::GameObject* o : made)
    EXPECT_TRUE(o->activeSelf());
  engine.runFrames(4, kFrame);
  EXPECT_TRUE(made[0]->activeSelf());
  engine.runFrame(kFrame);
  for (qv::GameObject* o : made)
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(PoolManagerTest, ObjectsDieWithThePoolsScene) {
  engine.scenes().registerScene("CampaignScene", [](qv::Scene&) {});
  pool->InitPool();
  qv::GameObject* tile = pool->GetGameObjectByType(NamePrefabConfig::Hexa);
  // These references turn false when their object is destroyed, so they can be tested after the
  // scene change, when the raw pointers no longer may be used.
  qv::ObjRef<qv::GameObject> ref(tile);
  qv::ObjRef<PoolManager> poolRef(pool);
  pool->AddToPool(tile, 1.0f);
  ASSERT_TRUE(engine.scenes().loadScene("CampaignScene").ok);
  // 1.2 s passes the 1 s delay of the give-back that was pending when the scene went away.
  engine.runFrames(12, kFrame);  // the pending give-back must not touch freed objects
  EXPECT_FALSE(ref);
  EXPECT_FALSE(poolRef);
}

}  // namespace
