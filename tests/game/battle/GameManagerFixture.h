/*
 * SetUp writes the game's static records, startNode builds and activates the battle of one node,
 * and the helpers below it run frames until a move or the battle is over. While it builds,
 * startNode hands the manager two callbacks: makeFigure supplies the figures, and each command
 * sent is stored in sent with its time. Game time moves on only while frames are run, so a test
 * has to step before it looks for a later state. Because the records are static, TearDown drops
 * the config tables and the monster list. A derived fixture calls this SetUp before it changes any
 * record or starts a node.
 */
#pragma once

// A whole campaign battle in a headless engine on the virtual clock: the code-built battle
// scene, figures built from a small skeleton, game records made here, moves played through the
// board's own pointer handlers, and every server command the battle sends recorded.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleFigures.h"
#include "game/battle/BossController.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/PetController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/PopUpEndGame.h"
#include "game/board/BoardPool.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/TemplatePoolFactory.h"
#include "game/services/UserInfo.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"
#include "protocol/Object.h"

namespace battletest {

// The time is the engine clock's reading at the moment of sending, so tests can measure how long
// the battle took to send something.
struct Sent {
  std::string command;
  std::string params;  // JSON
  double time = 0;
};

// One node of the test campaign.
struct NodeSetup {
  int32_t node = 2;
  std::vector<int32_t> bosses{21};
  int32_t moves = 20;
};

class GameManagerFixture : public ::testing::Test {
 protected:
  // Virtual seconds per frame: step(60) advances the battle by about one second, however long the
  // frames take to run.
  static constexpr double kFrame = 1.0 / 60;

  GameManagerFixture() : camera_(540, 960) {}

  void SetUp() override {
    qv::Camera::setMain(&camera_);
    // Draws from qv::Random start from the same state in each test, so the order in which tests
    // run does not change them.
    qv::Random::seedAll(4242);
    // startNode writes the node, the boss list and the number of moves into this object, so it has
    // to exist before a battle is built.
    main = qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
    std::string error;
    skeleton = qv::SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
    // A fatal failure here keeps the test body from running, so no battle starts without a
    // skeleton.
    ASSERT_TRUE(skeleton) << error;
    nlohmann::json monsters = nlohmann::json::array();
    for (int id = 1; id <= 6; ++id)
      monsters.push_back({{"id", id},
                          {"name", "M" + std::to_string(id)},
                          {"hp", 100},
                          {"damage", 10},
                          {"branch", id}});
    // With 100 hp each, the party of five starts with 500 hp, and a party of four with 400.
    GameUtilities::ParseToConfigMonster(monsters);
    // 21: one hit kills; 22: never dies here; 23: kills the party with one blow.
    GameUtilities::ParseToConfigBoss(nlohmann::json::array({
        {{"id", 21}, {"name", "Soft"}, {"hp", 1}, {"damage", 5}, {"skill_id", "8"}, {"branch", 2}},
        {{"id", 22},
         {"name", "Wall"},
         {"hp", 10000000},
         {"damage", 5},
         {"skill_id", "8"},
         {"branch", 2}},
        {{"id", 23},
         {"name", "Axe"},
         {"hp", 10000000},
         {"damage", 1000000},
         {"skill_id", "8"},
         {"branch", 2}},
    }));
    // No node below gives more than 20 moves, so a skill set to turn 9999 stays out of these
    // battles.
    GameUtilities::ParseToConfigSkill(nlohmann::json::array({
        {{"skill_id", 8}, {"detail", "never"}, {"config", R"({"turn":9999})"}},
    }));
    // Boss ids are separated by commas and may repeat: node 2 lines up boss 21 three times. The
    // other nodes pair a boss with a number of moves to reach one particular ending, for example
    // node 3, with two moves against a boss they cannot kill.
    GameUtilities::ParseToConfigMap(nlohmann::json::array({
        {{"node", 2},
         {"list_boss_id", "21,21,21"},
         {"max_turn", 20},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 3},
         {"list_boss_id", "22"},
         {"max_turn", 2},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 1},
         {"list_boss_id", "22"},
         {"max_turn", 20},
         {"power_cost", 0},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 6},
         {"list_boss_id", "21,22"},
         {"max_turn", 1},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 7},
         {"list_boss_id", "23"},
         {"max_turn", 1},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 8},
         {"list_boss_id", "23"},
         {"max_turn", 20},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
        {{"node", 5},
         {"list_boss_id", "21"},
         {"max_turn", 1},
         {"power_cost", 6},
         {"gift", R"({"exp_storage":10,"gold":50})"}},
    }));
    UserInfo::ExpStorage = 0;
    UserInfo::Gold = 0;
    // Enough for any node here: after node 2, which costs 6, the tests expect 94.
    UserInfo::Power = 100;
    UserInfo::Node = 2;
    UserInfo::IsNewbie = false;
    UserInfo::ListMonster = std::map<int32_t, std::shared_ptr<HeroData>>{};
    for (int id = 1; id <= 5; ++id)
      (*UserInfo::ListMonster)[id] = std::make_shared<HeroData>(id, 100, 1);
  }

  void TearDown() override {
    // The tween manager is global, so a tween still running would carry over into the next test.
    qv::TweenManager::global().clear();
    // The camera is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    qv::Camera::setMain(nullptr);
    GameStatic::ConfigMap.reset();
    GameStatic::ConfigBoss.reset();
    GameStatic::ConfigMonster.reset();
    GameStatic::ConfigSkill.reset();
    UserInfo::ListMonster.reset();
  }

  // A figure from the skeleton: a boss with no landing points (its gauge sits on the figure).
  HeroController* makeFigure(const std::string& name, int32_t, bool boss, qv::Transform* parent) {
    // Returning null stands for a figure that does not exist; the battle then goes on without that
    // fighter.
    if (skipFigure && skipFigure(name)) return nullptr;
    qv::GameObject* go = qv::GameObject::create(name, parent);
    go->addComponent<qv::SortingGroup>();
    qv::GameObject* spine = qv::GameObject::create("Spine", &go->transform());
    auto* anim = spine->addComponent<qv::SkeletonAnimation>();
    anim->setSkeletonData(skeleton);
    // The two controller pointers have no common type of their own, so one branch is cast to the
    // base class and the other converts to it.
    HeroController* figure = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                                  : go->addComponent<PetController>();
    figure->skeletonAnimation = anim;
    figure->heroSortingGroup = go->getComponent<qv::SortingGroup>();
    figure->sourceProject = &qv::GameObject::create("SourceProject", &go->transform())->transform();
    figure->sourceProjectSkill =
        &qv::GameObject::create("SourceProjectSkill", &go->transform())->transform();
    return figure;
  }

  // Starts the battle of a node as the map does.
  void startNode(int32_t node) {
    // A failed ASSERT leaves only startNode, not the test that called it, and manager then stays
    // null.
    auto info = GameUtilities::GetInfoNode(node);
    ASSERT_TRUE(info);
    main->CurrentNodeCampaign = node;
    main->CurrentListBoss = info->GetListBossId();
    main->TurnOfGame = info->MaxTurn;
    manager = GameManagerScene::Build();
    // Both callbacks have to be in place before setActive(true), because activation starts the
    // battle, which makes the figures and sends its first command.
    manager->figureMaker = [this](const std::string& n, int32_t id, bool boss,
                                  qv::Transform* parent) {
      return makeFigure(n, id, boss, parent);
    };
    manager->onCommandSent = [this](const std::string& cmd, const qv::proto::Object& params) {
      sent.push_back({cmd, params.toJson(), qv::Time::time()});
    };
    manager->gameObject()->setActive(true);
    ASSERT_TRUE(waitReady(10)) << "the first board never settled";
  }

  void step(int frames = 1) { engine.runFrames(frames, kFrame); }
  void stepSeconds(double seconds) {
    const double end = now() + seconds;
    // The small tolerance absorbs rounding in the summed frame times, so one second takes 60
    // frames and not 61.
    while (now() < end - 1e-9)
      engine.runFrame(kFrame);
  }
  double now() const { return engine.clock().time(); }

  // Runs until the player may move and the board has stayed quiet for a while (a boss's death
  // or turn may still be on its way after the tiles settle), or the battle has ended.
  bool waitReady(double maxSeconds = 30) {
    const double end = now() + maxSeconds;
    double quietSince = -1;
    while (now() < end) {
      step(1);
      // An ended battle counts as success too, so a caller that wants to play on has to check
      // isEndGame.
      if (manager->isEndGame) return true;
      if (!GameManagerBot::Ready(*manager)) {
        // One busy frame starts the count again: three quiet seconds, a busy frame and three more
        // quiet seconds are not enough.
        quietSince = -1;
        continue;
      }
      if (quietSince < 0) quietSince = now();
      if (now() - quietSince >= kQuietSeconds) return true;
    }
    return false;
  }
  // This is longer than the boss's turn, which takes one second before the blow and one after it.
  // It also uses up part of the caller's limit: with waitReady(10) the board has to be quiet by
  // about the sixth second.
  static constexpr double kQuietSeconds = 4.0;

  // Plays the bot's longest link and waits for the next move.
  void playLongest() {
    auto link = GameManagerBot::LongestLink(*manager);
    // A link needs at least three tiles, so a shorter result means the board has no move to offer.
    ASSERT_GE(link.size(), 3u) << "no link on the board";
    ASSERT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
    ASSERT_TRUE(waitReady(20)) << "the move never finished";
  }

  std::vector<Sent> sentNamed(const std::string& cmd) const {
    // The copies keep the order of sending, so index 0 is the earliest command of that name.
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.command == cmd) out.push_back(s);
    return out;
  }

  // Runs until the battle has ended and the report is out.
  bool waitEnd(double maxSeconds = 30) {
    const double end = now() + maxSeconds;
    // The loop watches for the report and not for isEndGame, since the tests read the report next.
    // If one has already been sent, no frame is run.
    while (now() < end && sentNamed("UpdateAfterWinBoss").empty())
      step(1);
    return !sentNamed("UpdateAfterWinBoss").empty();
  }

  // Declared first, the engine is constructed before the other members and destroyed after them.
  qv::Engine engine;
  qv::Camera camera_;
  MainGameController* main = nullptr;
  GameManager* manager = nullptr;
  std::shared_ptr<const qv::SkeletonData> skeleton;
  std::vector<Sent> sent;
  // Set this before startNode, since the figures are made during activation; while it is empty, no
  // figure is skipped.
  std::function<bool(const std::string&)> skipFigure;
};

}  // namespace battletest
