// A campaign battle the app is killed in (SIGKILL, a process of its own) is continued at the next
// start: rebuilt from its journal by the rules core, shown where it stood, finished, and taken by
// the real game server as the one battle it opened (one power payment, one pay). A damaged or
// stale journal is dropped with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "e2e/TestFigures.h"
#include "e2e/TinyCampaign.h"
#include "engine/anim/SkeletonData.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleResume.h"
#include "game/battle/FigureFixture.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/GameManagerScene.h"
#include "game/battle/HeroController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/TargetPoint.h"
#include "game/rules/Replay.h"
#include "game/services/MainGameController.h"
#include "game/services/ServerCommand.h"
#include "game/shared/GameUtilities.h"

namespace qv::e2e {
namespace {

using server::test::TestServer;
namespace rules = qv::rules;

// Node 2 of this campaign: three bosses of one hit each, so a battle lasts three moves.
constexpr const char* kThreeBosses =
    R"({"node":2,"map_id":1,"list_boss_id":"1,2,1","max_turn":15,"power_cost":8,
  "gift":"{\"exp\":100,\"exp_storage\":10,\"gold\":200}","require":"","boss_key_id":1,
  "override_config":"{}"})";
constexpr int32_t kNode = 2;
constexpr int32_t kCost = 8;
constexpr const char* kChildPort = "QV_RESUME_CHILD_PORT";
constexpr const char* kChildFolder = "QV_RESUME_CHILD_FOLDER";

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A device logged in, with a campaign battle of node 2 on its own scene objects.
struct Player {
  explicit Player(const std::filesystem::path& folder) : device(folder) {}

  bool login(int port) {
    device.client->ConnectServer("127.0.0.1", port, "Quorvent", true);
    return device.waitFor([&] { return device.loggedIn() && GameStatic::ConfigMap; });
  }
  GameManager* openBattle(std::shared_ptr<const SkeletonData> skeleton) {
    auto* main = GameObject::create("MainGameController")->addComponent<MainGameController>();
    main->CurrentNodeCampaign = kNode;
    main->CurrentListBoss = GameUtilities::GetInfoNode(kNode)->GetListBossId();
    main->TurnOfGame = GameUtilities::GetInfoNode(kNode)->MaxTurn;
    GameManager* m = GameManagerScene::Build();
    m->figureMaker = testFigureMaker(std::move(skeleton));
    m->onCommandSent = [this](const std::string& cmd, const proto::Object&) {
      sent.push_back(cmd);
    };
    m->gameObject()->setActive(true);
    return m;
  }
  // Frames of 1/60 s until the player may move and the board has been quiet for 4 s.
  bool quiet(GameManager* m, double maxSeconds = 30) {
    const double end = device.engine().clock().time() + maxSeconds;
    double since = -1;
    while (device.engine().clock().time() < end) {
      device.frame(1.0 / 60);
      if (m->isEndGame) return true;
      if (!GameManagerBot::Ready(*m)) {
        since = -1;
        continue;
      }
      const double t = device.engine().clock().time();
      if (since < 0) since = t;
      if (t - since >= 4.0) return true;
    }
    return false;
  }
  bool playLongest(GameManager* m) {
    return GameManagerBot::PlayLink(*m, GameManagerBot::LongestLink(*m),
                                    [&] { device.frame(1.0 / 30); }) &&
           quiet(m);
  }
  int count(const std::string& cmd) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), cmd));
  }

  Device device;
  std::vector<std::string> sent;
};

std::shared_ptr<const SkeletonData> loadSkeleton() {
  std::string error;
  auto skeleton = SkeletonData::loadFromJson(figuretest::skeletonJson(), &error);
  EXPECT_TRUE(skeleton) << error;
  return skeleton;
}

// The killed app: started by the test below as a process of its own (this binary again, with
// the server's port and the device's folder in its environment). It plays two moves of node 2
// and then keeps running frames until it is killed.
TEST(BattleResumeChild, PlaysTwoMovesThenRunsUntilKilled) {
  const char* port = std::getenv(kChildPort);
  const char* folder = std::getenv(kChildFolder);
  if (!port || !folder) GTEST_SKIP() << "run as its own process by BattleResume.KilledMidBattle...";
  resetGameState();
  Camera camera{540, 960};
  Camera::setMain(&camera);
  Player player{std::filesystem::path(folder)};
  ASSERT_TRUE(player.login(std::atoi(port)));
  GameManager* m = player.openBattle(loadSkeleton());
  ASSERT_TRUE(player.device.waitFor([&] { return m->RulesBattle() != nullptr; }));
  ASSERT_TRUE(player.quiet(m));
  for (int move = 0; move < 2; ++move)
    ASSERT_TRUE(player.playLongest(m));
  ASSERT_FALSE(m->isEndGame);
  // The bosses' reports are answered (a ping answered after them: answers follow commits).
  bool pinged = false;
  proto::Object ping;
  ping.putInt("indexPing", 1);
  player.device.client->HandleClientRequest(ServerCommand::PING_SERVER, ping,
                                            [&](const proto::Object&) { pinged = true; });
  ASSERT_TRUE(player.device.waitFor([&] { return pinged; }));
  std::ofstream(std::filesystem::path(folder) / "two-moves") << m->RulesBattle()->stateHash();
  for (;;) {  // the app, alive until the signal
    player.device.frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class BattleResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    BattleResume::Pending.reset();
    ASSERT_TRUE(
        tiny::startServer(server, tiny::map({tiny::kNodeOne, kThreeBosses, tiny::kNodeThree})));
    skeleton = loadSkeleton();
    Camera::setMain(&camera);
  }
  void TearDown() override {
    Camera::setMain(nullptr);
    BattleResume::Pending.reset();
    resetGameState();
  }

  TestServer server;
  Camera camera{540, 960};
  std::shared_ptr<const SkeletonData> skeleton;
  TempFolder folder;
};

TEST_F(BattleResumeTest, KilledMidBattleTheGameContinuesItAndTheServerTakesItAsOneBattle) {
  // 1. A player whose campaign has reached node 2 (the device's first login makes the profile).
  {
    Player first{folder.path};
    ASSERT_TRUE(first.login(server.port()));
  }
  resetGameState();
  server.sql("UPDATE users SET node = 2, power = 100, gold = 0, exp_storage = 0");

  // 2. The app, a process of its own, starts the battle (the server takes 8 power and issues the
  // seed), plays two moves (two bosses die and are reported) and is killed with SIGKILL.
  const std::filesystem::path ready = folder.path / "two-moves";
  // Everything the child needs is made before the fork: between fork and exec it only opens its
  // log and replaces itself (other threads of this process may hold locks at the fork).
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.push_back(std::string(kChildPort) + "=" + std::to_string(server.port()));
  env.push_back(std::string(kChildFolder) + "=" + folder.path.string());
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=BattleResumeChild.*";
  char* argv[] = {const_cast<char*>("e2e_tests"), filter.data(), nullptr};
  const std::string log = (folder.path / "child.log").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve("/proc/self/exe", argv, envp.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  bool twoMoves = false;
  for (int i = 0; i < 1200 && !twoMoves; ++i) {  // up to 120 s on a loaded machine
    twoMoves = std::filesystem::exists(ready);
    if (!twoMoves) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(twoMoves) << "the app never played its two moves:\n"
                        << readAll(folder.path / "child.log");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(server.sqlInt("SELECT power FROM users"), 100 - kCost);
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM open_battles"), 1);
  EXPECT_EQ(server.sqlInt("SELECT bosses_died FROM users"), 2);
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 20) << "two bosses' deaths paid";
  const std::string stateAtKill = readAll(ready);

  // 3. Started again: the kept journal replays on the current records, and home offers it.
  Player again{folder.path};
  ASSERT_TRUE(again.login(server.port()));
  std::string why;
  std::optional<BattleResume::Saved> saved =
      BattleResume::Load(BattleResume::CurrentRecords(), &why);
  ASSERT_TRUE(saved) << why;
  EXPECT_TRUE(saved->issued);
  ASSERT_EQ(saved->file.journal.size(), 2u);
  EXPECT_EQ(static_cast<std::int64_t>(saved->file.setup.seed),
            server.sqlInt("SELECT seed FROM open_battles"))
      << "the journal is of the battle the server opened";
  BattleResume::Offered = false;
  ASSERT_TRUE(BattleResume::Offer());
  ASSERT_TRUE(again.device.alertShown());
  EXPECT_EQ(again.device.popups->PopUpAlert->textTitle->text(), BattleResume::kOfferTitle);
  EXPECT_NE(again.device.popups->PopUpAlert->textInfo->text().find("node 2 after 2 moves"),
            std::string::npos)
      << again.device.popups->PopUpAlert->textInfo->text();
  again.device.popups->HidePopUp();

  // 4. Continued: the rules core rebuilds it; the board, HP, moves left, the boss and its
  // counter are the journal's, and nothing asks the server for power again.
  rules::Battle expected =
      rules::Battle::start(BattleResume::CurrentRecords(), saved->file.setup).value();
  for (const rules::Link& link : saved->file.journal)
    ASSERT_TRUE(expected.apply(link));
  BattleResume::Pending = *saved;
  GameManager* m = again.openBattle(skeleton);
  ASSERT_TRUE(again.device.waitFor([&] { return m->RulesBattle() != nullptr; }));
  EXPECT_EQ(std::to_string(m->RulesBattle()->stateHash()), stateAtKill);
  ASSERT_TRUE(again.quiet(m));
  EXPECT_EQ(again.count("CallUpdatePower"), 0) << "no second power payment";
  EXPECT_EQ(m->snapshot(), expected.board());
  EXPECT_EQ(m->BoardMismatches(), 0);
  EXPECT_EQ(m->turnOfGame, expected.turnsLeft());
  EXPECT_EQ(m->PlayerController->Hp, expected.playerHp());
  EXPECT_EQ(m->GetIndexBoss(), expected.bossIndex());
  ASSERT_EQ(expected.bossIndex(), 3);
  auto* boss = static_cast<HeroController*>(m->ListEnemyHero[2].get());
  ASSERT_TRUE(boss && boss->gameObject()->activeSelf());
  EXPECT_FALSE(m->ListEnemyHero[0]->gameObject()->activeSelf());
  ASSERT_NE(boss->GetGauge(), nullptr);
  EXPECT_EQ(boss->GetGauge()->hp, expected.currentBoss().hp);
  EXPECT_EQ(boss->GetGauge()->conditionTargetPoint->ConditionValue, expected.currentBoss().counter);

  // 5. The last move wins it; the server pays the one battle it opened, once.
  ASSERT_TRUE(again.playLongest(m));
  ASSERT_TRUE(m->isEndGame);
  ASSERT_TRUE(again.device.waitFor([&] { return UserInfo::Node == 3; }));
  EXPECT_EQ(m->Journal().size(), 3u);
  EXPECT_EQ(server.sqlInt("SELECT power FROM users"), 100 - kCost) << "one power payment";
  EXPECT_EQ(server.sqlInt("SELECT gold FROM users"), 200) << "paid once";
  EXPECT_EQ(server.sqlInt("SELECT exp_storage FROM users"), 30) << "each boss's death paid once";
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM open_battles"), 0);
  EXPECT_EQ(again.count("UpdateAfterWinBoss"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path / BattleResume::kFile))
      << "the journal is dropped once the server has the battle's end";
}

// A kept journal that cannot be continued is dropped, and the home screen's alert says why.
TEST_F(BattleResumeTest, ADamagedOrStaleJournalIsDroppedWithAMessage) {
  Player player{folder.path};
  ASSERT_TRUE(player.login(server.port()));
  server.sql("UPDATE users SET node = 2");
  GameManager* m = player.openBattle(skeleton);
  ASSERT_TRUE(player.device.waitFor([&] { return m->RulesBattle() != nullptr; }));
  ASSERT_TRUE(player.quiet(m));
  ASSERT_TRUE(player.playLongest(m));
  const std::filesystem::path file = folder.path / BattleResume::kFile;
  ASSERT_TRUE(std::filesystem::exists(file)) << "the journal is kept after a move";
  const std::string kept = readAll(file);
  const nlohmann::json good = nlohmann::json::parse(kept);
  ASSERT_EQ(good["moves"].size(), 1u);

  struct Case {
    const char* name;
    std::function<std::string()> text;
    const char* said;
  };
  const Case cases[] = {
      {"cut short", [&] { return kept.substr(0, kept.size() / 2); }, "damaged"},
      {"not a journal", [] { return std::string(R"({"format":1})"); }, "damaged"},
      {"other records",
       [&] {
         nlohmann::json j = good;
         j["records_hash"] = "0123456789abcdef";
         return j.dump();
       },
       "data changed"},
      {"a move changed",
       [&] {
         nlohmann::json j = good;
         j["moves"][0] = nlohmann::json::array({{0, 0}, {8, 5}, {0, 1}});
         return j.dump();
       },
       "do not replay"},
      {"a hash changed",
       [&] {
         nlohmann::json j = good;
         j["hashes"][0] = "0123456789abcdef";
         return j.dump();
       },
       "do not replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::trunc) << c.text();
    BattleResume::Offered = false;
    ASSERT_TRUE(BattleResume::Offer());
    ASSERT_TRUE(player.device.alertShown());
    EXPECT_EQ(player.device.popups->PopUpAlert->textTitle->text(), BattleResume::kDroppedTitle);
    EXPECT_NE(player.device.popups->PopUpAlert->textInfo->text().find(c.said), std::string::npos)
        << player.device.popups->PopUpAlert->textInfo->text();
    EXPECT_FALSE(std::filesystem::exists(file)) << "dropped";
    player.device.popups->HidePopUp();
  }
  // Nothing kept: nothing offered.
  BattleResume::Offered = false;
  EXPECT_FALSE(BattleResume::Offer());
  EXPECT_FALSE(player.device.alertShown());
}

}  // namespace
}  // namespace qv::e2e
