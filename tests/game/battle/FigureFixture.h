/*
 * Gives each test its own engine, pool, recording manager and game records, then lets it build
 * pets and bosses and advance time by hand. SetUp fills the records before any figure is made,
 * because a figure's InitData draws its stats from them by id. They live in globals, as do the
 * tweens, so TearDown clears both before the next test. What a figure asks of the battle lands in
 * TestManager::calls in the order it came, while HP, animations and pooled effects are read from
 * the figure and the pool.
 */
#pragma once

// Battle figures in a headless engine on the virtual clock: a battle manager that records what
// the figures ask of it, the code-built object pool, game records made here, and figures built
// from a small skeleton with every animation and level skin.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/battle/BattleHooks.h"
#include "game/battle/BossController.h"
#include "game/battle/PetController.h"
#include "game/battle/TargetPoint.h"
#include "game/board/BoardPool.h"
#include "game/board/GameLogicBasic.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

namespace figuretest {

// One request, stamped with the engine time at which it came. The detail holds recorded arguments
// as text and is empty when there are none.
struct Call {
  std::string name;
  double time = 0;
  std::string detail;
};

// Answers the figures' questions from plain fields that a test can change, and records most
// requests instead of acting on them. UpdateHitPoint, for example, changes no HP total, so a test
// sees that the figure asked and with what, not a battle's reaction.
class TestManager : public GameLogicBasic, public BattleHooks {
 public:
  std::vector<Call> calls;
  int32_t node = 1;
  int32_t bossIndex = 1;
  int32_t bossCount = 3;
  // -1 marks an amount that was never shown, since 0 is a real one.
  int64_t shownExp = -1;
  int32_t shownGold = -1;

  void record(const std::string& name, const std::string& detail = {}) {
    calls.push_back({name, qv::Time::time(), detail});
  }
  // Names are compared whole, so a server command has to be asked for with its "send:" prefix.
  int count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls)
      n += c.name == name;
    return n;
  }
  // The pointer leads into calls and is good only until the next record(), which may move the
  // vector's storage. It is null when no such call came.
  const Call* first(const std::string& name) const {
    for (const Call& c : calls)
      if (c.name == name) return &c;
    return nullptr;
  }

  void CheckLogicEndGame() override { record("CheckLogicEndGame"); }
  void CallNextBoss() override { record("CallNextBoss"); }
  void CallNextTurn() override { record("CallNextTurn"); }
  int32_t getCurrentBossIndex() override { return bossIndex; }
  int32_t CurrentNodeCampaign() const override { return node; }
  void playBoardSound(const std::string& name) override { record("sound", name); }

  // The sign stays as passed: a blow of 7 on the player is recorded as "-7 mine".
  void UpdateHitPoint(int32_t hit, bool mine) override {
    record("UpdateHitPoint", std::to_string(hit) + (mine ? " mine" : " theirs"));
  }
  int32_t GetCountBoss() const override { return bossCount; }
  void ShowExpStorage(int64_t exp) override { shownExp = exp; }
  void ShowGold(int32_t gold) override { shownGold = gold; }
  // The answer comes 0.2 s later through a tween, so whatever waits for the callback goes on only
  // if the test steps that far.
  void ShowExpAndGoldOfUser(std::function<void()> callback) override {
    record("ShowExpAndGoldOfUser");
    qv::tween::delayedCall(0.2f, [callback] { callback(); });
  }
  void TweenUserInfoToHide() override { record("TweenUserInfoToHide"); }
  qv::Vec3 GetPositionExpTarget() const override { return {-2, 4, 0}; }
  qv::Vec3 GetPositionGoldTarget() const override { return {2, 4, 0}; }
  void SendServerCommand(const std::string& command, const nlohmann::json& data) override {
    record("send:" + command, data.dump());
  }
};

// Every animation the figures use; "attack" raises its event at 0.3 s, "attack2" at 0.5 s.
inline std::string skeletonJson() {
  // Each skin puts a different region behind the same slot and attachment name, so changing the
  // skin swaps the picture and leaves bones and animations alone.
  nlohmann::json skins = nlohmann::json::object();
  for (int s = 1; s <= 5; ++s)
    skins["lvl" + std::to_string(s)] = {
        {"body",
         {{"body", {{"region", "fig/body" + std::to_string(s)}, {"width", 1}, {"height", 1}}}}}};
  auto plain = [](double duration) { return nlohmann::json{{"duration", duration}}; };
  // The waits in the tests are worked out from these durations, so changing one moves the moments
  // at which they look.
  nlohmann::json anims = {{"normal", plain(1.0)}, {"idle", plain(0.8)},  {"ready", plain(0.6)},
                          {"beaten", plain(0.4)}, {"happy", plain(0.8)}, {"upgrade", plain(0.9)},
                          {"die", plain(0.5)}};
  anims["attack"] = {{"duration", 0.8}, {"events", {{{"time", 0.3}, {"name", "hit"}}}}};
  anims["attack2"] = {{"duration", 1.0}, {"events", {{{"time", 0.5}, {"name", "hit"}}}}};
  // The extra pair of braces around the bone and the slot makes an array holding one object;
  // without it the JSON library would build the bare object.
  nlohmann::json doc = {{"format", 1},
                        {"name", "fig"},
                        {"bones", {{{"name", "root"}}}},
                        {"slots", {{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}}}},
                        {"skins", skins},
                        {"events", {{"hit", nlohmann::json::object()}}},
                        {"animations", anims}};
  return doc.dump();
}

class FigureFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    // A fixed seed makes random choices, and the timings that hang on them, repeat from run to
    // run.
    qv::Random::seedAll(77);
    qv::GameObject* poolObject = qv::GameObject::create("PoolManager");
    pool = poolObject->addComponent<CodeBoardPool>();
    manager = qv::GameObject::create("Battle")->addComponent<TestManager>();
    std::string error;
    skeleton = qv::SkeletonData::loadFromJson(skeletonJson(), &error);
    ASSERT_TRUE(skeleton) << error;

    GameUtilities::ParseToConfigMonster(nlohmann::json::array({
        {{"id", 1}, {"name", "Ember"}, {"hp", 100}, {"damage", 10}, {"branch", 1}},
        {{"id", 3}, {"name", "Moss"}, {"hp", 120}, {"damage", 12.5}, {"branch", 3}},
    }));
    GameUtilities::ParseToConfigBoss(nlohmann::json::array({
        {{"id", 12},
         {"name", "Crag"},
         {"hp", 400},
         {"damage", 7},
         {"skill_id", "7_1"},
         {"branch", 2}},
        {{"id", 13},
         {"name", "Tide"},
         {"hp", 100},
         {"damage", 5},
         {"skill_id", "8"},
         {"branch", 4}},
    }));
    GameUtilities::ParseToConfigSkill(nlohmann::json::array({
        {{"skill_id", 7}, {"detail", "test"}, {"config", R"({"turn":3})"}},
        {{"skill_id", 8}, {"detail", "test"}, {"config", R"({"turn":9999})"}},
    }));
    // The override is JSON inside a JSON string, keyed by "boss" plus the index in the fight, not
    // by the boss's id. boss1 changes only the level; boss4 replaces hp and damage and has a level
    // that is no number. Index 2 has no entry. The manager starts on node 1, so these apply unless
    // a test changes the node.
    GameUtilities::ParseToConfigMap(nlohmann::json::array({
        {{"node", 1},
         {"list_boss_id", "12_13_13"},
         {"gift", R"({"exp_storage":10,"gold":50})"},
         {"override_config", R"({"boss1":{"level":4},"boss4":{"hp":300,"damage":9,"level":"x"}})"}},
        {{"node", 2}, {"list_boss_id", "13"}, {"gift", R"({"gold":50})"}},
    }));
    UserInfo::ExpStorage = 0;
    UserInfo::Gold = 0;
    // The third HeroData argument is the level: monster 1 is owned at 6 and monster 3 at 2. Id 4
    // is absent, which the test of unowned monsters relies on.
    UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{
        {1, std::make_shared<HeroData>(1, 0, 6)}, {3, std::make_shared<HeroData>(3, 0, 2)}};
  }

  void TearDown() override {
    qv::TweenManager::global().clear();
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    UserInfo::ListMonster.reset();
  }

  // Runs whole frames, so the wait rounds up: 0.32 s is 19.2 frames and takes 20. The small
  // tolerance keeps rounding in the summed time from adding a frame. The loop ends only if the
  // clock advances.
  void stepSeconds(double seconds) {
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() + 1e-9 < end)
      engine.runFrame(kFrame);
  }

  // A figure object with its skeleton child and projectile start points.
  template <class T>
  T* makeFigure(const std::string& name, qv::Vec3 at) {
    // The fields are filled after the component is added but before InitData, which the caller
    // runs itself; a figure used only for display can go without it.
    qv::GameObject* go = qv::GameObject::create(name);
    go->transform().setPosition(at);
    go->addComponent<qv::SortingGroup>();
    qv::GameObject* spine = qv::GameObject::create("Spine", &go->transform());
    auto* anim = spine->addComponent<qv::SkeletonAnimation>();
    anim->setSkeletonData(skeleton);
    T* figure = go->addComponent<T>();
    figure->skeletonAnimation = anim;
    figure->sourceProject = &qv::GameObject::create("SourceProject", &go->transform())->transform();
    figure->sourceProjectSkill =
        &qv::GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return figure;
  }

  PetController* makePet(int32_t id, int32_t level, qv::Vec3 at = {-1, -1, 0}) {
    auto* pet = makeFigure<PetController>("Pet " + std::to_string(id), at);
    pet->InitData(manager, id, true, 1, level);
    return pet;
  }

  BossController* makeBoss(int32_t id, int32_t index, bool landing = true) {
    auto* boss = makeFigure<BossController>("Boss " + std::to_string(index), {0, 3, 0});
    if (landing) {
      // Landing points sit at x -0.3, 0 and 0.3. They and the bar must exist before InitData,
      // which hangs the gauge on barTransform when there is one.
      for (int i = 0; i < 3; ++i) {
        qv::GameObject* p =
            qv::GameObject::create("TargetTransform" + std::to_string(i + 1), &boss->transform());
        p->transform().setLocalPosition({-0.3f + 0.3f * float(i), 0.5f, 0});
        boss->targetTransform.push_back(&p->transform());
      }
      boss->barTransform = &qv::GameObject::create("BarTransform", &boss->transform())->transform();
      boss->barTransform->setLocalPosition({0, 2.1f, 0});
    }
    // Level 1 is only the starting value; the node's override for this index can replace it.
    boss->InitData(manager, id, false, index, 1);
    return boss;
  }

  std::string current(HeroController* f) const {
    return f->skeletonAnimation->currentAnimationName();
  }

  // Declared first, so it is destroyed last of these members, after the skeleton reference is
  // released.
  qv::Engine engine;
  CodeBoardPool* pool = nullptr;
  TestManager* manager = nullptr;
  std::shared_ptr<const qv::SkeletonData> skeleton;
};

}  // namespace figuretest
