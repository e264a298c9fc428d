/*
 * Checks that a change the server has answered is still there after the process is killed without
 * warning. ServerProcess runs the real binary as a child, learns its ports from the first line it
 * prints and ends it with SIGKILL, so no shutdown code can save anything. The test starts it three
 * times on the same files: to create an account, to take a stream of changes that is cut off, and
 * to read back what was stored. Between the first two runs the database is edited directly, which
 * is why that server is killed first.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "TestClient.h"
#include "TestServer.h"

#ifndef QV_SERVER_BINARY
#error "QV_SERVER_BINARY must name the quorvent-server binary"
#endif

namespace qv::server::test {
namespace {

using proto::Object;

// The real quorvent-server binary as a child process.
class ServerProcess {
 public:
  ~ServerProcess() { kill(); }

  // Returns true once the child has announced two nonzero ports. If the child fails early, its end
  // of the pipe closes, the read returns 0 and the incomplete line makes this return false. The
  // ports are chosen anew at each start, so port() must be read again after a restart.
  bool start(const TempContent& files) {
    int out[2];
    if (::pipe(out) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::string content = files.content().string();
      std::string db = files.db().string();
      std::string settings = (files.root() / "settings.json").string();
      // Port 0 lets the system pick free ports, so test runs do not collide.
      execl(QV_SERVER_BINARY, QV_SERVER_BINARY, "--config", settings.c_str(), "--content",
            content.c_str(), "--db", db.c_str(), "--port", "0", "--http-port", "0", "--host",
            "127.0.0.1", nullptr);
      // Reached when execl fails. _exit skips the exit handlers and the buffered output copied
      // from the parent, which must not run twice.
      _exit(127);
    }
    ::close(out[1]);
    // The first line names the ports.
    std::string line;
    char c = 0;
    // Reads byte by byte so as to stop exactly at the line's end. Each byte may take 10 s, and 200
    // characters bound a child that prints no newline.
    while (line.size() < 200) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0 || ::read(out[0], &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    ::close(out[0]);
    firstLine_ = line;
    unsigned game = 0, http = 0;
    char tail = 0;
    // The trailing %c must match nothing: two conversions mean that the line ends after the second
    // port, while extra text gives three and is refused.
    if (std::sscanf(line.c_str(), "listening game=%u http=%u%c", &game, &http, &tail) != 2) {
      return false;
    }
    port_ = static_cast<std::uint16_t>(game);
    return game > 0 && http > 0;
  }

  // Waiting for the child ensures it is gone before a restart opens the same database, and leaves
  // no zombie. Resetting the pid makes a second call, such as the destructor's, do nothing.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::uint16_t port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string firstLine_;
};

TEST(CrashRecoveryTest, EveryAnsweredChangeSurvivesSigkill) {
  constexpr std::int64_t kStorage = 100000;
  TempContent files;
  // The stream is faster than a player's request rate.
  std::ofstream(files.root() / "settings.json")
      << R"({"requests_per_second": 100000, "request_burst": 100000, "zone": "Quorvent"})";
  ServerProcess server;
  ASSERT_TRUE(server.start(files)) << server.firstLine();
  {
    TestClient client;
    ASSERT_TRUE(client.connect(server.port()));
    ASSERT_TRUE(findLoginOk(client.login("device-crash_Android")));
  }
  server.kill();
  // Experience to move, straight into the database file while no server runs.
  sqlExec(files.db(), "UPDATE users SET exp_storage = " + std::to_string(kStorage));
  ASSERT_TRUE(server.start(files)) << server.firstLine();

  // A stream of changes, eight in flight at a time; the server is killed in the middle of it.
  TestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(findLoginOk(client.login("device-crash_Android")));
  int sent = 0;
  int movedAnswered = 0;
  int lastSeqAnswered = 0;
  auto sendNext = [&] {
    // Odd numbers send a configuration that carries the number as seq, even ones move 1 experience
    // from the storage to monster 1.
    ++sent;
    Object params;
    if (sent % 2 == 0) {
      params.putInt("exp", 1).putInt("id", 1);
      client.sendCommand("TransmissionExpToMonster", params);
    } else {
      params.putInt("mute", 0).putInt("seq", sent);
      client.sendCommand("UpdateUserConfig", params);
    }
  };
  // UpdateUserConfig answers do not say which request they answer; answers come in order.
  std::vector<int> configSeqs;
  for (int i = 0; i < 8; ++i) {
    // The number is noted before sending, so the n-th configuration answer can be matched to the
    // n-th entry.
    if ((sent + 1) % 2 == 1) configSeqs.push_back(sent + 1);
    sendNext();
  }
  std::size_t configAnswered = 0;
  // Each answer triggers one new request, which keeps eight in flight. After 300 answers 308
  // requests have been sent, and the kill finds the last eight unanswered.
  while (movedAnswered + static_cast<int>(configAnswered) < 300) {
    auto m = client.receive();
    ASSERT_TRUE(m);
    auto* ext = std::get_if<proto::ExtensionResponse>(&*m);
    ASSERT_TRUE(ext);
    ASSERT_EQ(ext->params.getInt("stts"), 1) << ext->cmd;
    if (ext->cmd == "TransmissionExpToMonster") {
      ++movedAnswered;
    } else {
      lastSeqAnswered = configSeqs[configAnswered++];
    }
    if ((sent + 1) % 2 == 1) configSeqs.push_back(sent + 1);
    sendNext();
  }
  server.kill();
  client.close();

  ASSERT_TRUE(server.start(files)) << server.firstLine();
  TestClient after;
  ASSERT_TRUE(after.connect(server.port()));
  auto profile = findLoginOk(after.login("device-crash_Android"));
  ASSERT_TRUE(profile);
  auto config = Object::fromJson(profile->getString("user_config"));
  ASSERT_TRUE(config);
  // Not an equality: a request in flight at the kill may have been stored without its answer
  // arriving. With answers in order the last one seen is 299, and up to 307 may be stored.
  EXPECT_GE(config->getInt("seq"), lastSeqAnswered);
  std::int64_t monsterExp = -1;
  for (const Object& m : profile->getObjectArray("listMonsters")) {
    if (m.getInt("id") == 1) monsterExp = m.getLong("exp");
  }
  // Likewise 150 transfers were answered and four more were in flight, so the monster may hold
  // from 150 to 154.
  EXPECT_GE(monsterExp, movedAnswered);
  // Each transfer was whole: what left the storage arrived at the monster.
  EXPECT_EQ(monsterExp + profile->getLong("exp_storage"), kStorage);
}

}  // namespace
}  // namespace qv::server::test
