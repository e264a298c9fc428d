// The server's own copy of every arena match against bots that play as devices do, on the real
// server over loopback with a real SQLite store. The match seed is fixed (arena_test_seed) and
// the bots take the longest link, so a match is the same every run: seed 22 on these records
// gives a reshuffle at move 5 and a match of 37 moves that deals more than 300 colours.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestClient.h"
#include "TestServer.h"
#include "protocol/Commands.h"
#include "server/Sha256.h"
#include "tools/sim/ArenaBot.h"

namespace qv::server::test {
namespace {

namespace cmd = proto::cmd;
namespace key = proto::key;
using sim::ArenaBot;

// Seven monsters of seven colours (the team takes five; the seventh is owned by nobody and fights
// at level 0), with enough health for a long match.
constexpr const char* kLongMatchMonsters =
    R"([{"id":1,"name":"Sprout","hp":300,"damage":10,"branch":1},
 {"id":2,"name":"Pebble","hp":300,"damage":10,"branch":2},
 {"id":3,"name":"Wisp","hp":300,"damage":10,"branch":3},
 {"id":4,"name":"Spark","hp":300,"damage":10,"branch":4},
 {"id":5,"name":"Glow","hp":300,"damage":10,"branch":5},
 {"id":6,"name":"Cinder","hp":300,"damage":10,"branch":6},
 {"id":7,"name":"Drift","hp":300,"damage":10,"branch":7}])";
// Monsters with no health: both sides start at 0, so the first strike ends the match with both
// health bars at 0.
constexpr const char* kNoHealthMonsters =
    R"([{"id":1,"hp":0,"damage":10,"branch":1}, {"id":2,"hp":0,"damage":10,"branch":2},
 {"id":3,"hp":0,"damage":10,"branch":3}, {"id":4,"hp":0,"damage":10,"branch":4},
 {"id":5,"hp":0,"damage":10,"branch":5}, {"id":6,"hp":0,"damage":10,"branch":6}])";

constexpr std::uint64_t kSeed = 22;

bool busy(const ArenaBot& bot) {
  return bot.phase() != ArenaBot::Phase::Done && bot.phase() != ArenaBot::Phase::Failed;
}

class ArenaRefereeTest : public ::testing::Test {
 protected:
  void start(const char* monsters) {
    server.files().write("configs/monsterconfig", monsters);
    ASSERT_TRUE(server.start());
  }

  std::unique_ptr<ArenaBot> bot(const std::string& name, ArenaBot::Options o = {}) {
    o.port = server.port();
    o.user = name + "_Sim";
    o.messagesPerSecond = 400;
    auto b = std::make_unique<ArenaBot>(o);
    std::string error;
    EXPECT_TRUE(b->start(&error)) << error;
    return b;
  }

  // Both bots step until both are done (or `stop` says so); false on a time-out.
  static bool playOut(ArenaBot& a, ArenaBot& b, double seconds = 60,
                      const std::function<bool()>& stop = {}) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    while (busy(a) || busy(b)) {
      if (stop && stop()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (busy(a)) a.step(1);
      if (busy(b)) b.step(1);
    }
    return true;
  }

  // Both bots saw the same moves with the same hashes; the server agreed with each of them.
  void expectSameBoards(const ArenaBot& a, const ArenaBot& b) {
    ASSERT_EQ(a.moves().size(), b.moves().size());
    for (std::size_t i = 0; i < a.moves().size(); ++i) {
      EXPECT_EQ(a.moves()[i].hash, b.moves()[i].hash) << "move " << i + 1;
      EXPECT_EQ(a.moves()[i].number, static_cast<int>(i) + 1);
    }
  }

  std::int64_t elo(const std::string& name) {
    return server.sqlInt("SELECT elo FROM users WHERE name_hash = '" + Sha256::hex(name + "_Sim") +
                         "'");
  }

  TestServer server{[](ServerSettings& s) {
    s.arena.tickMs = 10;
    s.arena.testSeed = kSeed;
    s.arena.firstColours = 100;
    s.arena.moreColours = 100;
    // The bots play far faster than people; the request limit stays out of their way.
    s.requestsPerSecond = 2000;
    s.requestBurst = 4000;
  }};
};

TEST_F(ArenaRefereeTest, AWholeMatchKeepsTheServersAndBothDevicesBoardsEqualAfterEveryMove) {
  start(kLongMatchMonsters);
  ArenaBot::Options cancels;
  cancels.cancelEvery = 2;
  auto a = bot("alice", cancels);
  auto b = bot("bob");
  // Until one bot has reported; then that one alone until its result is in, while the other
  // has not looked at its connection yet (a device still showing the last strike): the other
  // is told by the answer to its own report, not by a push that would cut its match short.
  auto reported = [](const ArenaBot& x) {
    return x.phase() == ArenaBot::Phase::Reporting || x.phase() == ArenaBot::Phase::Done;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reported(*a) && !reported(*b) && std::chrono::steady_clock::now() < deadline) {
    a->step(1);
    if (!reported(*a)) b->step(1);
  }
  ArenaBot& first = reported(*a) ? *a : *b;
  while (first.phase() != ArenaBot::Phase::Done && std::chrono::steady_clock::now() < deadline)
    first.step(1);
  ASSERT_EQ(first.phase(), ArenaBot::Phase::Done) << first.failure();
  ASSERT_TRUE(playOut(*a, *b)) << a->failure() << " / " << b->failure();
  ASSERT_EQ(a->phase(), ArenaBot::Phase::Done) << a->failure();
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();

  expectSameBoards(*a, *b);
  const int moves = static_cast<int>(a->moves().size());
  const ServerApp::Counters c = server.counters();
  // Every move's hash came from both devices (the mover's on its release, the other's after it
  // replayed the link) and each equalled the server's own board.
  EXPECT_EQ(c.arenaHashesAgreed, static_cast<std::size_t>(2 * moves));
  EXPECT_EQ(c.arenaHashMismatches, 0u);
  EXPECT_EQ(c.arenaResyncs, 0u);
  EXPECT_EQ(c.arenaLinksRefused, 0u);

  // What the match went through.
  int reshuffles = 0;
  for (const ArenaBot::Move& m : a->moves())
    reshuffles += m.reshuffles;
  EXPECT_GT(reshuffles, 0) << "the seed gives a reshuffle turn";
  EXPECT_GT(a->coloursUsed(), 100) << "the boards went past the first 100 colours";
  EXPECT_GT(a->colourRequests() + b->colourRequests(), 0);
  EXPECT_GT(a->cancelledDrags(), 0);
  EXPECT_TRUE(a->serverErrors().empty()) << a->serverErrors().front();
  EXPECT_TRUE(b->serverErrors().empty()) << b->serverErrors().front();

  // The result paid is the boards' result.
  ASSERT_TRUE(a->answer() && b->answer());
  const bool aWon = a->fell()[1] && !a->fell()[0];
  EXPECT_NE(a->fell()[0], a->fell()[1]);
  EXPECT_EQ(a->answer()->getInt(key::kStatusGame), aWon ? 1 : 0);
  EXPECT_EQ(b->answer()->getInt(key::kStatusGame), aWon ? 0 : 1);
  EXPECT_EQ(elo("alice"), aWon ? 1016 : 984);
  EXPECT_EQ(elo("bob"), aWon ? 984 : 1016);
  EXPECT_EQ(a->answeredBy(), cmd::kUpdateAfterArenaGame);
  EXPECT_EQ(b->answeredBy(), cmd::kUpdateAfterArenaGame);
}

TEST_F(ArenaRefereeTest, EachSideFightsAtItsOwnLevelsOnEveryBoard) {
  start(kLongMatchMonsters);
  // Alice's monsters are at level 4; Bob owns neither monster 1 nor 2 (they fight at level 0).
  for (const char* name : {"alice_Sim", "bob_Sim"}) {
    TestClient c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(findLoginOk(c.login(name)));
  }
  const std::string alice =
      "(SELECT id FROM users WHERE name_hash = '" + Sha256::hex("alice_Sim") + "')";
  const std::string bob =
      "(SELECT id FROM users WHERE name_hash = '" + Sha256::hex("bob_Sim") + "')";
  server.sql("UPDATE monsters SET level = 4 WHERE user_id = " + alice);
  server.sql("DELETE FROM monsters WHERE monster_id IN (1, 2) AND user_id = " + bob);
  auto a = bot("alice");
  auto b = bot("bob");
  ASSERT_TRUE(playOut(*a, *b));
  ASSERT_EQ(a->phase(), ArenaBot::Phase::Done) << a->failure();
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();

  ASSERT_EQ(a->team().size(), 5u);
  ASSERT_EQ(a->opponentLevels().size(), 5u);
  ASSERT_EQ(b->opponentLevels().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const int id = a->team()[i];
    EXPECT_EQ(b->opponentLevels()[i], id <= 6 ? 4 : 0) << "monster " << id;
    EXPECT_EQ(a->opponentLevels()[i], id <= 2 || id == 7 ? 0 : 1) << "monster " << id;
  }
  // The damage of each side follows its own levels alike on both devices and the server.
  expectSameBoards(*a, *b);
  EXPECT_EQ(server.counters().arenaHashMismatches, 0u);
  EXPECT_EQ(server.counters().arenaHashesAgreed, 2 * a->moves().size());
}

// A device whose board is not the server's (here a hand-made one) eats a link the server's board
// cannot: refused at the relay, not relayed, counted, and the device is sent the match again.
TEST_F(ArenaRefereeTest, ALinkTheServersBoardRefusesIsNotRelayedAndTheMoverIsResent) {
  start(kLongMatchMonsters);
  struct Player {
    TestClient client;
    proto::Object match;
  };
  Player a, b;
  for (auto [p, name] : {std::pair{&a, "alice_Sim"}, std::pair{&b, "bob_Sim"}}) {
    ASSERT_TRUE(p->client.connect(server.port()));
    ASSERT_TRUE(findLoginOk(p->client.login(name)));
    ASSERT_TRUE(p->client.request(cmd::kSearchArena, proto::Object()));
  }
  auto matchOf = [](Player& p) {
    while (auto m = p.client.receive()) {
      auto* ext = std::get_if<proto::ExtensionResponse>(&*m);
      if (ext && ext->cmd == cmd::kMatchArena) return std::optional(ext->params);
    }
    return std::optional<proto::Object>();
  };
  auto ma = matchOf(a);
  auto mb = matchOf(b);
  ASSERT_TRUE(ma && mb);
  Player& mover = ma->getInt(key::kSfsIdTurn) == a.client.userId() ? a : b;
  Player& other = &mover == &a ? b : a;
  auto send = [](Player& from, Player& to, const char* text, proto::Object data) {
    return from.client.send(proto::PrivateMessageSend{to.client.userId(), text, std::move(data)});
  };
  proto::Object press, drag, up;
  press.putInt(key::kHexGridX, 0).putInt(key::kHexGridY, 0);
  drag.putInt(key::kHexGridX, 0).putInt(key::kHexGridY, 1);
  up.putBool(key::kBoolActionHex, true);

  // The other player may not move at all: it is not its turn.
  ASSERT_TRUE(send(other, mover, cmd::kSendArenaDataStart, press));
  auto notYours = other.client.receive();
  ASSERT_TRUE(notYours && std::holds_alternative<proto::ServerError>(*notYours));
  EXPECT_NE(std::get<proto::ServerError>(*notYours).reason.find("opponent's turn"),
            std::string::npos);

  // Two tiles eaten as a link: the press and the drag are relayed, the release is not.
  ASSERT_TRUE(send(mover, other, cmd::kSendArenaDataStart, press));
  ASSERT_TRUE(send(mover, other, cmd::kSendArenaDataDrag, drag));
  ASSERT_TRUE(send(mover, other, cmd::kSendArenaDataUp, up));
  auto refused = mover.client.receive();
  ASSERT_TRUE(refused && std::holds_alternative<proto::ServerError>(*refused));
  EXPECT_NE(std::get<proto::ServerError>(*refused).reason.find("the server's board refuses"),
            std::string::npos)
      << std::get<proto::ServerError>(*refused).reason;
  auto resent = mover.client.receive();
  ASSERT_TRUE(resent && std::holds_alternative<proto::ExtensionResponse>(*resent));
  const auto& push = std::get<proto::ExtensionResponse>(*resent);
  EXPECT_EQ(push.cmd, cmd::kMatchArena);
  EXPECT_TRUE(push.params.getBool(key::kArenaResume));
  EXPECT_EQ(push.params.getObjectArray(key::kArenaSteps).size(), 2u) << "the open drag";
  for (const char* text : {cmd::kSendArenaDataStart, cmd::kSendArenaDataDrag}) {
    auto m = other.client.receive();
    ASSERT_TRUE(m && std::holds_alternative<proto::PrivateMessage>(*m));
    EXPECT_EQ(std::get<proto::PrivateMessage>(*m).message, text);
  }
  EXPECT_FALSE(other.client.receive(150)) << "the refused release is not relayed";
  const ServerApp::Counters c = server.counters();
  EXPECT_EQ(c.arenaLinksRefused, 1u);
  EXPECT_EQ(c.arenaResyncs, 1u);
}

TEST_F(ArenaRefereeTest, BothHealthBarsAtZeroOnOneHitIsADraw) {
  start(kNoHealthMonsters);
  auto a = bot("alice");
  auto b = bot("bob");
  ASSERT_TRUE(playOut(*a, *b));
  ASSERT_EQ(a->phase(), ArenaBot::Phase::Done) << a->failure();
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();
  expectSameBoards(*a, *b);
  ASSERT_EQ(a->moves().size(), 1u) << "one hit ends it";
  EXPECT_EQ(a->fell(), (std::array<bool, 2>{true, true}));
  EXPECT_EQ(b->fell(), (std::array<bool, 2>{true, true}));
  for (const ArenaBot* p : {a.get(), b.get()}) {
    EXPECT_EQ(p->answer()->getInt(key::kStatusGame), 0);
    EXPECT_EQ(p->answer()->getInt(key::kEloChange), 0);  // a draw between equal ratings
    // A draw pays the losing side's experience to each.
    for (const proto::Object& gain : p->answer()->getObjectArray(key::kListExpGain))
      EXPECT_EQ(gain.getInt(key::kExpGain), 20);
  }
  EXPECT_EQ(server.counters().arenaHashesAgreed, 2u);
}

TEST_F(ArenaRefereeTest, AForgedWinIsNotPaidAndTheBoardsResultIs) {
  start(kLongMatchMonsters);
  ArenaBot::Options forger;
  forger.forgeWinAtMove = 2;
  auto a = bot("alice", forger);
  auto b = bot("bob");
  // Up to the forged report and a little past it: nothing is paid for it.
  ASSERT_TRUE(playOut(*a, *b, 60, [&] { return a->moveCount() >= 6; }));
  EXPECT_FALSE(a->answer()) << "answered before the board ended";
  EXPECT_EQ(elo("alice"), 1000);
  EXPECT_EQ(server.counters().arenaClaimsOverruled, 1u);

  // A third account's private message to a player of the match is refused; the match goes on.
  TestClient third;
  ASSERT_TRUE(third.connect(server.port()));
  ASSERT_TRUE(findLoginOk(third.login("mallory_Sim")));
  proto::Object press;
  press.putInt(key::kHexGridX, 0).putInt(key::kHexGridY, 0);
  ASSERT_TRUE(third.send(proto::PrivateMessageSend{b->sfsId(), cmd::kSendArenaDataStart, press}));
  auto refused = third.receive();
  ASSERT_TRUE(refused && std::holds_alternative<proto::ServerError>(*refused));
  EXPECT_NE(std::get<proto::ServerError>(*refused).reason.find("private message refused"),
            std::string::npos);

  ASSERT_TRUE(playOut(*a, *b));
  ASSERT_EQ(a->phase(), ArenaBot::Phase::Done) << a->failure();
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();
  expectSameBoards(*a, *b);
  EXPECT_GT(a->moves().size(), 6u);
  // The answer is the board's, whatever the forged report said.
  const bool aWon = a->fell()[1] && !a->fell()[0];
  EXPECT_EQ(a->answer()->getInt(key::kStatusGame), aWon ? 1 : 0);
  EXPECT_EQ(b->answer()->getInt(key::kStatusGame), aWon ? 0 : 1);
  EXPECT_EQ(elo("alice"), aWon ? 1016 : 984);
  EXPECT_EQ(server.counters().arenaHashMismatches, 0u);
}

TEST_F(ArenaRefereeTest, ADeviceWithAWrongHashIsResynchronisedAndTheServersResultStands) {
  start(kLongMatchMonsters);
  ArenaBot::Options liar;
  liar.wrongHashAtMove = 3;  // the non-mover's hash of move 3 for one of them, the mover's for
                             // the other: either way one wrong hash
  auto a = bot("alice", liar);
  auto b = bot("bob");
  ASSERT_TRUE(playOut(*a, *b));
  ASSERT_EQ(a->phase(), ArenaBot::Phase::Done) << a->failure();
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();

  const ServerApp::Counters c = server.counters();
  EXPECT_EQ(c.arenaHashMismatches, 1u);
  EXPECT_EQ(c.arenaResyncs, 1u);
  EXPECT_EQ(a->resyncs(), 1) << "the match was sent again to the device that differed";
  EXPECT_EQ(b->resyncs(), 0);
  // Rebuilt from the steps, its board went on equal to the others'.
  expectSameBoards(*a, *b);
  const int moves = static_cast<int>(a->moves().size());
  EXPECT_EQ(c.arenaHashesAgreed, static_cast<std::size_t>(2 * moves - 1));
  const bool aWon = a->fell()[1] && !a->fell()[0];
  EXPECT_EQ(a->answer()->getInt(key::kStatusGame), aWon ? 1 : 0);
  EXPECT_EQ(b->answer()->getInt(key::kStatusGame), aWon ? 0 : 1);
}

#ifdef QV_SIM_BINARY
// quorvent-sim playing one bot as a child process, its output read line by line.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(QV_SIM_BINARY)};
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(QV_SIM_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~SimProcess() {
    kill();
    if (out_ >= 0) ::close(out_);
  }
  bool running() const { return pid_ > 0; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  int wait() {
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The next whole line within `ms`, or nothing.
  std::optional<std::string> line(int ms) {
    while (true) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string l = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return l;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// Steps the opponent while waiting for a line of the child that holds `text`.
std::optional<std::string> lineWith(SimProcess& sim, ArenaBot& opponent, const std::string& text,
                                    std::vector<std::string>& seen, double seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (busy(opponent)) opponent.step(1);
    if (auto l = sim.line(1)) {
      seen.push_back(*l);
      if (l->find(text) != std::string::npos) return l;
    }
  }
  return std::nullopt;
}

// The player killed with SIGKILL mid-match is a quorvent-sim process; started again within the
// grace period (the server's clock stands still here) it takes the match up from the steps the
// server kept. Wall time: the one bot of quorvent-sim paces its messages as a device does
// (40 a second), so the match takes a few seconds.
TEST_F(ArenaRefereeTest, ABotKilledMidMatchAndStartedAgainResumesWithTheServersBoard) {
  start(kLongMatchMonsters);
  const std::vector<std::string> args{
      "--arena", "--server",       "127.0.0.1:" + std::to_string(server.port()),
      "--user",  "carol_Sim",      "--timeout",
      "60",      "--cancel-every", "0"};
  std::vector<std::string> seen;
  auto first = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(first->running());
  auto b = bot("bob");
  ASSERT_TRUE(lineWith(*first, *b, "move 4 ", seen)) << ::testing::PrintToString(seen);
  first->kill();
  for (int i = 0; i < 50; ++i)
    b->step(2);  // the server sees the connection go; bob waits for its opponent

  SimProcess again(args);
  auto resumed = lineWith(again, *b, "resumed at move ", seen);
  ASSERT_TRUE(resumed) << ::testing::PrintToString(seen);
  // "carol_Sim: resumed at move N hash H": the board rebuilt from the server's steps is the one
  // bob has after that move.
  const std::size_t at = resumed->find("resumed at move ") + 16;
  const int move = std::stoi(resumed->substr(at));
  const std::string hash = resumed->substr(resumed->find(" hash ") + 6, 16);
  // The child printed move 4 when its core had it; killed before its release went out, the
  // server may have had one move fewer.
  ASSERT_GE(move, 3);
  ASSERT_GE(b->moves().size(), static_cast<std::size_t>(move));
  char expected[17];
  std::snprintf(expected, sizeof expected, "%016llx",
                static_cast<unsigned long long>(b->moves()[std::size_t(move - 1)].hash));
  EXPECT_EQ(hash, expected);

  ASSERT_TRUE(lineWith(again, *b, "result: ", seen, 60)) << ::testing::PrintToString(seen);
  EXPECT_EQ(again.wait(), 0);
  while (busy(*b))
    b->step(5);
  ASSERT_EQ(b->phase(), ArenaBot::Phase::Done) << b->failure();
  // Every hash after the return agreed with the server's board; nobody had to be resent it.
  const ServerApp::Counters c = server.counters();
  EXPECT_EQ(c.arenaHashMismatches, 0u);
  EXPECT_EQ(c.arenaResyncs, 0u);
  EXPECT_GE(c.arenaHashesAgreed, b->moves().size());
  const bool bobWon = b->fell()[1] && !b->fell()[0];
  EXPECT_EQ(b->answer()->getInt(key::kStatusGame), bobWon ? 1 : 0);
}
#endif

}  // namespace
}  // namespace qv::server::test
