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
