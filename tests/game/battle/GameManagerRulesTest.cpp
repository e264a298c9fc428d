// The campaign battle played by the rules core: the seed it takes, the journal and result it
// keeps, the board equal to the core's after every move, and the replay files of the last
// battles in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"
#include "engine/platform/Platform.h"
#include "game/battle/GameManagerFixture.h"
#include "game/rules/Replay.h"

namespace battletest {
namespace {

namespace rules = qv::rules;

class GameManagerRulesTest : public GameManagerFixture {
 protected:
  void SetUp() override {
    GameManagerFixture::SetUp();
    std::random_device rd;
    dataDir_ = std::filesystem::temp_directory_path() / ("qv-replays-" + std::to_string(rd()));
    platform_ = std::make_unique<qv::Platform>(dataDir_.string());
  }
  void TearDown() override {
    platform_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    GameManagerFixture::TearDown();
  }
  rules::Records records() const {
    rules::Records r;
    r.nodes = *GameStatic::ConfigMap;
    r.bosses = *GameStatic::ConfigBoss;
    r.monsters = *GameStatic::ConfigMonster;
    r.skills = *GameStatic::ConfigSkill;
    return r;
  }
  std::filesystem::path dataDir_;
  std::unique_ptr<qv::Platform> platform_;
};

TEST_F(GameManagerRulesTest, AnIssuedSeedIsTakenOnceAndLogged) {
  qv::LogCapture log;
  main->BattleSeed = 777;
  startNode(2);
  ASSERT_NE(manager->RulesBattle(), nullptr);
  EXPECT_EQ(manager->Seed(), 777u);
  EXPECT_FALSE(main->BattleSeed) << "a seed plays one battle";
  EXPECT_TRUE(log.contains("Battle seed 777 (issued)"));
  EXPECT_EQ(manager->RulesBattle()->setup().party.size(), 5u);
}

TEST_F(GameManagerRulesTest, TheBoardIsTheRulesBoardAfterEveryMoveAndTheReplayFileChecks) {
  main->BattleSeed = 31;
  startNode(2);
  const rules::Battle* core = manager->RulesBattle();
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(manager->snapshot() == core->board()) << "the first board";
  for (int i = 0; i < 3 && !manager->isEndGame; ++i) {
    playLongest();
    EXPECT_TRUE(manager->snapshot() == core->board()) << "after move " << i + 1;
  }
  ASSERT_TRUE(waitEnd());
  EXPECT_EQ(manager->BoardMismatches(), 0);
  EXPECT_EQ(manager->Journal().size(), 3u);
  EXPECT_EQ(manager->RulesResult().status, rules::BattleStatus::Won);
  const nlohmann::json report = nlohmann::json::parse(sentNamed("UpdateAfterWinBoss")[0].params);
  EXPECT_EQ(report["total_remove"], manager->RulesResult().totalRemoved);
  // The battle's replay file, played back through the core.
  const std::vector<std::string> files = qv::DataFiles::list(GameManager::kReplayFolder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "battle-000001.json");
  auto text = qv::DataFiles::read(std::string(GameManager::kReplayFolder) + "/" + files[0]);
  ASSERT_TRUE(text);
  auto file = rules::ReplayFile::fromJson(nlohmann::json::parse(*text));
  ASSERT_TRUE(file) << file.refusal().message;
  EXPECT_EQ(file->setup.seed, 31u);
  EXPECT_EQ(file->recordsHash, manager->RecordsHash());
  const rules::ReplayCheck check = rules::checkReplay(records(), *file);
  EXPECT_TRUE(check.ok);
  EXPECT_TRUE(check.recordsMatch);
  EXPECT_EQ(check.movesChecked, 3);
}

// A player links again the moment the board takes a link, as the autoplay bot does: the boss's
// answer (a second after the hit, then its attack or skill) is part of the move the rules core
// played, so the next link waits for it, and the board stays the core's all the way.
struct PaceCase {
  const char* what;
  const char* skill;   // the boss's skill id
  const char* config;  // the parameters of skill 2 (mud)
};
void PrintTo(const PaceCase& c, std::ostream* os) {
  *os << c.what;
}

class GameManagerPaceTest : public GameManagerRulesTest,
                            public ::testing::WithParamInterface<PaceCase> {
 protected:
  // Node 9: a boss that never dies here and answers every move with its skill, an attack (8)
  // or mud (2).
  void startSlowBoss(const char* skill, const char* mudConfig) {
    GameUtilities::ParseToConfigBoss(nlohmann::json::array({{{"id", 24},
                                                             {"name", "Slow"},
                                                             {"hp", 10000000},
                                                             {"damage", 1},
                                                             {"skill_id", skill},
                                                             {"branch", 2}}}));
    GameUtilities::ParseToConfigSkill(nlohmann::json::array(
        {{{"skill_id", 8}, {"detail", "never"}, {"config", R"({"turn":9999})"}},
         {{"skill_id", 2}, {"detail", "mud"}, {"config", mudConfig}}}));
    GameUtilities::ParseToConfigMap(nlohmann::json::array({{{"node", 9},
                                                            {"list_boss_id", "24"},
                                                            {"max_turn", 30},
                                                            {"power_cost", 6},
                                                            {"gift", R"({"gold":50})"}}}));
    main->BattleSeed = 99;
    startNode(9);
  }
  // Runs frames until the player may link (at most `seconds` of game time).
  bool untilReady(double seconds) {
    const double end = now() + seconds;
    while (now() < end && !GameManagerBot::Ready(*manager))
      step(1);
    return GameManagerBot::Ready(*manager);
  }
};

TEST_P(GameManagerPaceTest, LinksAtAPlayersPaceWaitForTheBossesAnswer) {
  const PaceCase& c = GetParam();
  startSlowBoss(c.skill, c.config);
  const rules::Battle* core = manager->RulesBattle();
  ASSERT_NE(core, nullptr);
  qv::LogCapture log;
  constexpr int kMoves = 6;
  for (int i = 0; i < kMoves; ++i) {
    ASSERT_TRUE(untilReady(20)) << "move " << i + 1 << " never opened";
    const auto link = GameManagerBot::LongestLink(*manager);
    ASSERT_GE(link.size(), 3u);
    ASSERT_TRUE(GameManagerBot::PlayLink(*manager, link, [this] { step(2); }));
    step(1);
  }
  ASSERT_TRUE(waitReady(20));
  EXPECT_EQ(manager->Journal().size(), size_t(kMoves)) << "every link was taken";
  for (const auto& line : log.lines())
    EXPECT_NE(line.level, qv::LogLevel::Error) << line.text;
  EXPECT_EQ(manager->BoardMismatches(), 0);
  EXPECT_TRUE(manager->snapshot() == core->board());
}

INSTANTIATE_TEST_SUITE_P(
    Bosses, GameManagerPaceTest,
    ::testing::Values(PaceCase{"Attack", "8", R"({"turn":9999})"},
                      PaceCase{"Mud", "2", R"({"turn":1,"percent":100,"damage":1})"}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.what); });

// The boss's figure stops playing while it winds up its answer (it is hidden), so the board
// never shows the boss's action: input waits for it only up to the limit, then the board drops
// the rest of the move, stands on the core's board and takes the next link.
TEST_F(GameManagerPaceTest, AStepTheBoardNeverShowsHoldsInputOnlyUpToTheLimit) {
  startSlowBoss("8", R"({"turn":9999})");
  const rules::Battle* core = manager->RulesBattle();
  ASSERT_NE(core, nullptr);
  qv::LogCapture log;
  ASSERT_TRUE(GameManagerBot::PlayLink(*manager, GameManagerBot::LongestLink(*manager),
                                       [this] { step(2); }));
  // Until the tiles have landed and the board would take input but for the boss's answer.
  for (int f = 0; f < 1200 && !(manager->AllowAction && !manager->BoardBusy()); ++f)
    step(1);
  ASSERT_TRUE(manager->AllowAction && manager->MoveStillShowing());
  auto* boss = qv::GameObject::findObjectOfType<BossController>();
  ASSERT_NE(boss, nullptr);
  boss->skeletonAnimation->gameObject()->setActive(false);
  const double lost = now();
  EXPECT_FALSE(untilReady(GameManager::kShowWaitLimit - 1)) << "input did not wait";
  ASSERT_TRUE(untilReady(2)) << "input waited beyond the limit";
  EXPECT_LE(now() - lost, GameManager::kShowWaitLimit + 1);
  EXPECT_TRUE(log.contains("never showed the move's boss_action"));
  EXPECT_TRUE(manager->snapshot() == core->board());
  ASSERT_TRUE(GameManagerBot::PlayLink(*manager, GameManagerBot::LongestLink(*manager),
                                       [this] { step(2); }));
  EXPECT_EQ(manager->Journal().size(), 2u) << "the next link was taken";
}

TEST_F(GameManagerRulesTest, OnlyTheLastTenBattlesAreKept) {
  for (int i = 1; i <= 11; ++i)
    ASSERT_TRUE(qv::DataFiles::write(std::string(GameManager::kReplayFolder) + "/battle-" +
                                         std::string(6 - std::to_string(i).size(), '0') +
                                         std::to_string(i) + ".json",
                                     "{}"));
  startNode(5);  // one boss that one hit kills, one move
  playLongest();
  ASSERT_TRUE(waitEnd());
  const std::vector<std::string> files = qv::DataFiles::list(GameManager::kReplayFolder);
  ASSERT_EQ(files.size(), size_t(GameManager::kReplaysKept));
  EXPECT_EQ(files.front(), "battle-000003.json");
  EXPECT_EQ(files.back(), "battle-000012.json");
}

}  // namespace
}  // namespace battletest
