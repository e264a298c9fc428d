// quorvent-sim --server against the real game server on a free port with a temporary database:
// the scripted win of node 1 is reported and opens node 2 for the account, the server's answers
// are in the event log, and a server that refuses, is gone or never answers is a clear error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "e2e/TinyCampaign.h"

#ifndef QV_SIM_BINARY
#error "QV_SIM_BINARY must name the quorvent-sim binary"
#endif

namespace qv::e2e {
namespace {

using nlohmann::json;
using server::test::TestServer;

// The tutorial's two paths: on node 1's colours each is a link, and each kills a boss.
const char* kTutorialWin = R"({"node": 1, "seed": 4, "moves": [
  [[3,2],[4,2],[5,2]],
  [[1,2],[2,2],[3,1],[4,2],[5,2],[5,3],[5,2],[6,2],[7,1],[7,2]]]})";

struct SimRun {
  int status = -1;
  std::string out, err;
  json log;
};

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SimServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tiny::startServer(server)); }

  // Runs the simulator binary on the server's content folder.
  SimRun sim(std::vector<std::string> args, const std::string& scenario = "") {
    const std::string tag = std::to_string(++runs_);
    const auto out = folder.path / ("out" + tag), err = folder.path / ("err" + tag);
    const auto log = folder.path / ("log" + tag + ".json");
    args.insert(args.begin(),
                {"--content", server.files().content().string(), "--json", log.string()});
    if (!scenario.empty()) {
      const auto file = folder.path / ("scenario" + tag + ".json");
      std::ofstream(file) << scenario;
      args.insert(args.end(), {"--scenario", file.string()});
    }
    std::vector<char*> argv{const_cast<char*>(QV_SIM_BINARY)};
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    SimRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execv(QV_SIM_BINARY, argv.data());
      ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      run.status = WEXITSTATUS(status);
    run.out = readFile(out);
    run.err = readFile(err);
    const std::string text = readFile(log);
    if (!text.empty()) run.log = json::parse(text, nullptr, false);
    return run;
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(server.port()); }
  static const json& battle(const SimRun& run) { return run.log["battles"][0]; }
  static std::vector<json> commandsNamed(const json& battle, const std::string& name) {
    std::vector<json> out;
    for (const json& c : battle["commands"])
      if (c["command"] == name) out.push_back(c);
    return out;
  }

  TestServer server;
  TempFolder folder;
  int runs_ = 0;
};

TEST_F(SimServerTest, ScriptedWinOnNodeOneOpensNodeTwoForTheAccount) {
  SimRun run = sim({"--server", address(), "--user", "tester"}, kTutorialWin);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.log.is_object()) << run.out;
  const json& b = battle(run);
  EXPECT_EQ(b["result"], "win");
  EXPECT_EQ(b["moves"].size(), 2u);
  EXPECT_EQ(b["login"]["node"], 1) << "a new account starts at node 1";
  const int power = b["login"]["power"];

  // Every command went to the server and has its answer in the log.
  auto power1 = commandsNamed(b, "CallUpdatePower");
  ASSERT_EQ(power1.size(), 1u);
  EXPECT_EQ(power1[0]["answer"]["stts"], 1);
  EXPECT_EQ(power1[0]["answer"]["power"], power - 5);
  auto deaths = commandsNamed(b, "UpdateAfterBossDie");
  ASSERT_EQ(deaths.size(), 2u);
  EXPECT_EQ(deaths[0]["answer"]["exp_storage"], 10);
  EXPECT_EQ(deaths[1]["answer"]["exp_storage"], 20);
  auto reports = commandsNamed(b, "UpdateAfterWinBoss");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["params"]["is_win"], true);
  EXPECT_EQ(reports[0]["params"]["turn"], 2);
  EXPECT_EQ(b["report_answer"], reports[0]["answer"]);
  EXPECT_EQ(b["report_answer"]["current_node"], 2);
  EXPECT_EQ(b["report_answer"]["gold"], 50);
  EXPECT_EQ(b["current_node"], 2);

  // The server committed it: the frontier is node 2 in the database and at the next login.
  EXPECT_EQ(server.sqlInt("SELECT node FROM users"), 2);
  EXPECT_EQ(server.sqlInt("SELECT gold FROM users"), b["login"]["gold"].get<int>() + 50);
  SimRun again = sim({"--server", address(), "--user", "tester", "--node", "2"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(battle(again)["login"]["node"], 2);
  EXPECT_EQ(battle(again)["login"]["power"], power - 5);
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM users"), 1) << "the same name, the same account";
}

TEST_F(SimServerTest, RefusedCommandsAreReportedAndTheStatusSaysSo) {
  // The default account is "sim-SEED", new here: node 2 is not open for it yet.
  SimRun run = sim({"--server", address(), "--node", "2", "--seed", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("node 2 is not open yet"), std::string::npos) << run.err;
  const json& b = battle(run);
  EXPECT_EQ(b["server"]["user"], "sim-3");
  auto power = commandsNamed(b, "CallUpdatePower");
  ASSERT_EQ(power.size(), 1u);
  EXPECT_EQ(power[0]["answer"]["stts"], 0);
  EXPECT_EQ(server.sqlInt("SELECT node FROM users"), 1);
}

TEST_F(SimServerTest, NoServerOrNoAnswerIsAClearErrorWithinTheTimeOut) {
  // A port that accepts connections and never answers: the login times out.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t length = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length);
  const std::string silentAddress = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  SimRun mute = sim({"--server", silentAddress, "--timeout", "1"});
  ::close(silent);
  EXPECT_EQ(mute.status, 1);
  EXPECT_NE(mute.err.find("no answer from " + silentAddress + " to the login of \"sim-1\""),
            std::string::npos)
      << mute.err;
  EXPECT_NE(battle(mute)["error"].get<std::string>().find("within 1 s"), std::string::npos);

  // Nobody listening any more.
  const std::string gone = address();
  server.stop();
  SimRun none = sim({"--server", gone, "--timeout", "2"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("could not connect to " + gone), std::string::npos) << none.err;
}

TEST_F(SimServerTest, BadArgumentsAndScenariosExitWithTwo) {
  SimRun badAddress = sim({"--server", "localhost"});
  EXPECT_EQ(badAddress.status, 2);
  EXPECT_NE(badAddress.err.find("--server localhost: give it as HOST:PORT"), std::string::npos);
  SimRun badScenario = sim({}, R"({"walls": [{"between": [[2,1],[4,1]]}]})");
  EXPECT_EQ(badScenario.status, 2);
  EXPECT_NE(badScenario.err.find("walls[0]: cells 2,1 and 4,1 are not neighbours"),
            std::string::npos)
      << badScenario.err;
  EXPECT_TRUE(badScenario.out.empty()) << "nothing was played";
}

}  // namespace
}  // namespace qv::e2e
