// Load test of the game server: N simulated clients on loopback log in, then ping every few
// seconds (optionally with a mix of game commands). Prints logins per second, the ping round trip
// (p50/p99/max) and the server's memory per connection. Figures only; nothing here fails on time.
// With --mix it also prints what a battle report costs the store thread, with journals replayed
// and without; --journals makes the mix's reports carry the journals of battles really played.
//
// By default the server runs in a child process (so its memory is its own) on a temporary
// database; --port targets a running server instead (--pid PID adds its memory figures).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ServerLoadBattles.h"
#include "protocol/FrameDecoder.h"
#include "protocol/Message.h"
#include "server/ServerApp.h"
#include "server/ServerLog.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv::proto::Object;

// The defaults are those the usage text states, so a change here needs one there too.
struct Options {
  int clients = 5000;
  double duration = 12.0;  // seconds of the ping phase
  double interval = 5.0;   // seconds between pings of one client
  int concurrency = 256;   // logins in flight
  bool mix = false;
  bool journals = false;
  // Battles per store measurement. No option changes it.
  int storeBattles = 300;
  bool getConfig = false;
  bool relogin = false;
  int port = 0;  // 0: start a server in a child process
  // 0 means no process is known, and then no memory figures are printed. When the bench starts its
  // own server, main uses the child's pid instead.
  int pid = 0;
};

void usage() {
  std::printf(
      "usage: bench_server_load [--clients N] [--duration S] [--interval S] [--concurrency K]\n"
      "                         [--mix [--journals]] [--get-config] [--port P [--pid PID]]\n"
      "  --clients N      simulated clients (default 5000)\n"
      "  --duration S     seconds of pinging after the logins (default 12)\n"
      "  --interval S     seconds between two pings of one client (default 5)\n"
      "  --concurrency K  logins in flight at once (default 256)\n"
      "  --mix            each ping tick also sends a game command (power, config, transfer,\n"
      "                   upgrade, a whole battle), and measures a report's cost to the store\n"
      "                   thread with and without journals\n"
      "  --journals       the mix's battles are played (rules core, longest link) on the seed\n"
      "                   the server issued and reported with their journals, which the server\n"
      "                   replays; without it the server trusts journal-less reports\n"
      "  --get-config     logins ask for the four configuration answers\n"
      "  --relogin        afterwards, every client reconnects and logs in again (existing\n"
      "                   profiles)\n"
      "  --port P         use the server already listening on 127.0.0.1:P\n"
      "  --pid PID        that server's process, for the memory figures\n");
}

// Resident memory of a process in KB, taken from Linux's /proc status text, or -1 when the process
// or the line is not there. The 6 skips "VmRSS:"; atol then passes over the blanks and stops at
// the unit, so "VmRSS:   51200 kB" gives 51200.
long rssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Raises the soft limit as far as the hard limit allows, and only prints a note when that is not
// enough. With a soft limit of 1024, a hard limit of 4096 and 10064 needed, it ends at 4096 and
// the run goes on.
void raiseFileLimit(int needed) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  rlim_t want = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(needed));
  if (limit.rlim_cur < want) {
    limit.rlim_cur = want;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < static_cast<rlim_t>(needed)) {
    std::printf("note: open-file limit %llu is below the %d needed\n",
                static_cast<unsigned long long>(limit.rlim_cur), needed);
  }
}

// Writes the smallest set of game records the battles need. The files refer to each other by id: a
// node's list_boss_id names bosses, and a boss's skill_id names skills, so an id changed in one
// file must be changed in the others. Values such as gift and config are JSON held in strings,
// which is why their quotes are escaped.
void writeContent(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "configs");
  std::ofstream(dir / "configs" / "mapconfig")
      << R"([{"node":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,)"
         R"("gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","override_config":"{}"},)"
         // A long battle: two strong bosses with mud and walls, fought to the move limit.
         R"({"node":2,"list_boss_id":"3,4","max_turn":30,"power_cost":5,)"
         R"("gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","override_config":"{}"}])";
  std::ofstream(dir / "configs" / "bossconfig")
      << R"([{"id":1,"name":"A","hp":300,"skill_id":"1","damage":10,"diff":1,"branch":1},)"
         R"({"id":2,"name":"B","hp":300,"skill_id":"1","damage":10,"diff":1,"branch":2},)"
         R"({"id":3,"name":"C","hp":2500,"skill_id":"2","damage":5,"diff":1,"branch":3},)"
         R"({"id":4,"name":"D","hp":2500,"skill_id":"4","damage":5,"diff":1,"branch":4}])";
  // Monsters 1 to 5 are the team that the mix names in its reports and that answered() submits for
  // a battle.
  std::ofstream(dir / "configs" / "monsterconfig")
      << R"([{"id":1,"name":"M","hp":100,"skill_id":"","damage":10,"branch":1},)"
         R"({"id":2,"name":"N","hp":100,"skill_id":"","damage":10,"branch":2},)"
         R"({"id":3,"name":"O","hp":100,"skill_id":"","damage":10,"branch":3},)"
         R"({"id":4,"name":"P","hp":100,"skill_id":"","damage":10,"branch":4},)"
         R"({"id":5,"name":"Q","hp":100,"skill_id":"","damage":10,"branch":5}])";
  std::ofstream(dir / "configs" / "skillconfig")
      << R"([{"skill_id":1,"detail":"d","config":"{}"},)"
         R"({"skill_id":2,"detail":"mud","config":"{\"turn\":3,\"damage\":5}"},)"
         R"({"skill_id":4,"detail":"wall","config":"{\"turn\":4,\"damage\":5,\"turn_remain\":2}"}])";
  std::ofstream(dir / "configs" / "gameconfig")
      << R"({"game_data":{"upgrade_monster":[0,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150]}})";
}

// The state of one simulated player. Its index in the vector is its identity: epoll events carry
// it and the battle player is addressed by it, so the vector must not be reordered or resized
// while connections are open.
struct Client {
  std::string name;
  int fd = -1;
  // Holds the bytes of a frame that has arrived only in part, so each connection needs its own.
  qv::proto::FrameDecoder decoder;
  bool loggedIn = false;
  Clock::time_point loginSent;
  Clock::time_point pingSent;
  bool pingOutstanding = false;
  int pingIndex = 0;
  // Empty when no command is waiting for its answer. Answers are matched by this name alone, so a
  // client has at most one command under way.
  std::string pendingCmd;
  Clock::time_point cmdSent;
  // Counts the commands sent, not the ticks: it stands still while an answer or a battle is
  // awaited.
  int mixStep = 0;
  int level1 = 1;  // monster 1 is the one the mix upgrades
  // Taken from the battle player when the first report is due, used for both reports, and dropped
  // after the second.
  std::optional<serverload::PlayedBattle> battle;
  std::vector<std::uint8_t> out;  // bytes the socket did not take yet
};

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Drives all clients from one thread. The calls go connectAll(), loginAll(), pingPhase(), then
// disconnectAll() before another round. Answers are read only in poll(), so every phase has to
// keep calling it.
class Load {
 public:
  // The vector gets its full size here and keeps it. player is null unless battles are really
  // played, and the code tests it to choose between the two kinds of report.
  Load(Options o, std::uint16_t port, serverload::BattlePlayer* player = nullptr)
      : o_(o), port_(port), clients_(o.clients), player_(player) {
    epoll_ = epoll_create1(0);
  }

  // Connects one client after another with blocking calls, and stops at the first failure. The
  // sockets stay in blocking mode, so later sends and receives ask not to wait on each call.
  bool connectAll() {
    for (int i = 0; i < o_.clients; ++i) {
      Client& c = clients_[i];
      c.fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(port_);
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (c.fd < 0 || ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::printf("connect %d failed: %s\n", i, std::strerror(errno));
        return false;
      }
      // Without this the kernel may hold back small frames to join them, and that delay would show
      // up in the ping times.
      int one = 1;
      setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // The event carries the client's index, which poll() uses to find it. Events are
      // level-triggered, so bytes left unread are reported again by the next wait.
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u32 = static_cast<std::uint32_t>(i);
      epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    }
    return true;
  }

  // Logs every client in; returns the seconds it took.
  double loginAll() {
    // Keeps a window of logins open: it fills up to the concurrency, waits for answers, then sends
    // as many new ones as finished. With 256 in flight and 10 answered, 10 more go out. The result
    // is -1 if the server closes a connection meanwhile.
    std::mt19937_64 rng(std::random_device{}());
    auto start = Clock::now();
    int next = 0;
    int done = 0;
    int inFlight = 0;
    while (done < o_.clients) {
      while (inFlight < o_.concurrency && next < o_.clients) {
        Client& c = clients_[next];
        qv::proto::LoginRequest login;
        // The random part makes the name new even on a server that keeps its profiles between
        // runs. A client that already has a name keeps it, so a second login meets an existing
        // profile.
        if (c.name.empty()) {
          c.name = "load" + std::to_string(next) + "-" + std::to_string(rng()) + "_Android";
        }
        login.userName = c.name;
        login.zone = "Quorvent";
        login.params.putString("fid", "").putString("gid", "").putString("aip", "");
        login.params.putString("divice_model", "load").putString("divice_name", "load");
        login.params.putBool("is_get_data_config", o_.getConfig);
        c.loginSent = Clock::now();
        send(c, login);
        ++next;
        ++inFlight;
      }
      int finished = poll(100);
      done += finished;
      inFlight -= finished;
      if (failed_) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Pings each client once per interval until the time is up. The queue stays sorted by due time
  // without any sorting, since each entry is taken from the front and put at the back one fixed
  // interval later.
  void pingPhase() {
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(o_.duration));
    auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o_.interval));
    std::deque<std::pair<Clock::time_point, int>> due;
    // First pings are spread evenly over one interval so that they do not come in a burst: 5000
    // clients at 5 s are 1 ms apart, a steady 1000 pings a second.
    for (int i = 0; i < o_.clients; ++i)
      due.emplace_back(start + interval * i / o_.clients, i);
    while (Clock::now() < end && !failed_) {
      auto now = Clock::now();
      while (!due.empty() && due.front().first <= now) {
        auto [when, i] = due.front();
        due.pop_front();
        tick(clients_[i]);
        // The next time counts from when the ping was due, not from now, so a late loop catches up
        // instead of lowering the rate.
        due.emplace_back(when + interval, i);
      }
      // Sleeps until the next ping is due, but at most 10 ms so that the end time is noticed. An
      // overdue ping gives a negative wait, which becomes 0.
      auto wait = due.empty() ? std::chrono::milliseconds(10)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(
                                    due.front().first - Clock::now());
      poll(static_cast<int>(std::clamp<long>(wait.count(), 0, 10)));
    }
    // Let the last answers arrive.
    auto drain = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < drain)
      poll(10);
  }

  // Closes every connection, keeping the user names for the next login.
  void disconnectAll() {
    for (Client& c : clients_) {
      epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
      ::close(c.fd);
      std::string name = std::move(c.name);
      // A fresh Client also clears the decoder and loggedIn. Otherwise half a frame from the old
      // connection would be joined to the new one, and the next LoginOk would not be counted.
      c = Client();
      c.name = std::move(name);
    }
  }

  std::vector<double> pingMs, cmdMs;
  long reportsPaid = 0, reportsRefused = 0;
  // Pings still unanswered when the same client's next one goes out.
  long lostPings = 0;
  long errors = 0;
  // Set when the server closes a connection, and not cleared again. It ends both the login loop
  // and the ping loop.
  bool failed_ = false;

 private:
  // One turn of a client: a ping every time and, with the mix, the next command if the last one
  // has been answered.
  void tick(Client& c) {
    if (c.pingOutstanding) ++lostPings;
    Object p;
    p.putInt("indexPing", ++c.pingIndex);
    c.pingSent = Clock::now();
    c.pingOutstanding = true;
    send(c, qv::proto::ExtensionRequest{"PingServer", p});
    if (o_.mix && c.pendingCmd.empty()) {
      // The order matters at the end: CallUpdatePower starts a battle and brings its seed, and the
      // two reports after it belong to that battle. A client sends at most one command per tick,
      // so a full round takes at least seven ticks, 35 s at the default interval. Shorter runs do
      // not reach the reports.
      static const char* kMix[] = {"UpdatePowerByTimer",       "UpdateUserConfig",
                                   "TransmissionExpToMonster", "UpgradeUserMonster",
                                   "CallUpdatePower",          "UpdateAfterBossDie",
                                   "UpdateAfterWinBoss"};
      std::string cmd = kMix[c.mixStep % 7];
      const bool report = cmd == "UpdateAfterBossDie" || cmd == "UpdateAfterWinBoss";
      // The position in the vector, which holds only because c is a reference to an element of
      // clients_.
      const int index = static_cast<int>(&c - clients_.data());
      if (player_ && report && !c.battle) {
        c.battle = player_->take(index);
        // mixStep has not moved yet, so the next tick tries the same report again. The ping has
        // already gone out.
        if (!c.battle) return;  // still being played: the report goes at a later tick
      }
      ++c.mixStep;
      Object params;
      // The step has just been raised, and this command comes round every seven steps, so the
      // value alternates: steps 2, 9 and 16 give 0, 1 and 0.
      if (cmd == "UpdateUserConfig") params.putInt("mute", c.mixStep % 2);
      if (cmd == "TransmissionExpToMonster") params.putInt("exp", 1).putInt("id", 1);
      if (cmd == "UpgradeUserMonster") params.putInt("id", 1);
      if (cmd == "CallUpdatePower" || cmd == "UpdateAfterBossDie") params.putInt("node", 1);
      // Fixed figures for a report without a journal. When battles are really played, the block
      // below replaces these parameters.
      if (cmd == "UpdateAfterWinBoss") {
        params.putInt("node", 1).putInt("turn", 5).putInt("total_remove", 30);
        params.putIntArray("listMonsters", {1, 2, 3, 4, 5}).putBool("is_win", true);
      }
      if (player_ && report) {
        params = cmd == "UpdateAfterWinBoss" ? serverload::endReport(1, *c.battle)
                                             : serverload::bossDeathReport(1, *c.battle);
        // The end report is the last use of this battle; the boss report before it still needed
        // it.
        if (cmd == "UpdateAfterWinBoss") c.battle.reset();
      }
      c.pendingCmd = cmd;
      c.cmdSent = Clock::now();
      send(c, qv::proto::ExtensionRequest{cmd, params});
    }
  }

  // Appends the frame behind bytes still waiting, so frames leave whole and in order even after a
  // partial send.
  void send(Client& c, const qv::proto::Message& m) {
    auto frame = qv::proto::encodeMessage(m);
    if (!frame) return;
    c.out.insert(c.out.end(), frame->begin(), frame->end());
    flushOut(c);
  }

  // Sends what the socket takes without blocking, so one slow connection cannot hold up the
  // others. MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
  // SIGPIPE that would end the bench. poll() also calls this after reading.
  void flushOut(Client& c) {
    while (!c.out.empty()) {
      ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return;  // the rest goes with the next send
      c.out.erase(c.out.begin(), c.out.begin() + n);
    }
  }

  // Reads whatever arrived; returns how many logins completed.
  int poll(int timeoutMs) {
    epoll_event events[256];
    int n = epoll_wait(epoll_, events, 256, timeoutMs);
    int logins = 0;
    std::uint8_t buffer[65536];
    for (int e = 0; e < n; ++e) {
      Client& c = clients_[events[e].data.u32];
      ssize_t got = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      // Zero bytes means the peer has closed. The socket is taken out of epoll because it would
      // otherwise stay readable and wake every later wait.
      if (got == 0) {
        std::printf("server closed a connection\n");
        failed_ = true;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        continue;
      }
      if (got < 0) continue;
      c.decoder.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
      // One read can hold several messages or only part of one, so frames are taken until the
      // decoder has no complete one left.
      while (auto payload = c.decoder.next()) {
        auto message = qv::proto::decodeMessage(*payload);
        if (!message) continue;
        if (std::holds_alternative<qv::proto::ServerError>(*message)) {
          // Prints only the first three errors in full but counts them all.
          if (errors++ < 3) {
            std::printf("server error: %s\n",
                        std::get<qv::proto::ServerError>(*message).reason.c_str());
          }
          continue;
        }
        auto* ext = std::get_if<qv::proto::ExtensionResponse>(&*message);
        if (!ext) continue;
        // Taken before the answer is processed, so the work done in answered() is not part of the
        // round trip.
        auto now = Clock::now();
        if (ext->cmd == "LoginOk" && !c.loggedIn) {
          c.loggedIn = true;
          ++logins;
        } else if (ext->cmd == "PingServer" && c.pingOutstanding) {
          c.pingOutstanding = false;
          pingMs.push_back(std::chrono::duration<double, std::milli>(now - c.pingSent).count());
        } else if (ext->cmd == c.pendingCmd) {
          c.pendingCmd.clear();
          answered(c, ext->cmd, ext->params);
          cmdMs.push_back(std::chrono::duration<double, std::milli>(now - c.cmdSent).count());
        }
      }
      flushOut(c);
    }
    return logins;
  }

  // What the mix learns from its answers: the seed of each battle and monster 1's level.
  void answered(Client& c, const std::string& cmd, const Object& answer) {
    const bool done = answer.getInt("stts", 0) == 1;
    if (cmd == "UpdateAfterBossDie" || cmd == "UpdateAfterWinBoss") {
      (done ? reportsPaid : reportsRefused) += 1;
    } else if (cmd == "UpgradeUserMonster" && done) {
      c.level1 = answer.getInt("level", c.level1);
    } else if (cmd == "CallUpdatePower" && done && player_) {
      // A new seed means a new battle, so one left from the last round is dropped before the next
      // is submitted. The team uses the level last reported for monster 1, while the others stay
      // at 1 because the mix never upgrades them.
      c.battle.reset();
      player_->submit(static_cast<int>(&c - clients_.data()), 1,
                      static_cast<std::uint64_t>(answer.getLong("battle_seed")),
                      {{1, c.level1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    }
  }

  Options o_;
  std::uint16_t port_;
  std::vector<Client> clients_;
  serverload::BattlePlayer* player_;
  int epoll_;
};

}  // namespace

// Order matters here: the server is forked early, so its memory does not include what the bench
// later allocates for the store measurement, the battles and the clients. The figures then follow
// the phases: connected, logged in, pinging and, if asked, logging in again.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and steps past it. An option at the end of the line reads "0", which
    // the limits below turn into a usable value: a final --clients gives 1 client.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
    if (a == "--clients") {
      o.clients = std::max(1, std::atoi(value()));
    } else if (a == "--duration") {
      o.duration = std::atof(value());
    } else if (a == "--interval") {
      // The lower bound is needed: with an interval of 0 a ping would be due again at once, and
      // the inner loop of pingPhase() would not end.
      o.interval = std::max(0.01, std::atof(value()));
    } else if (a == "--concurrency") {
      // With a window of 0 no login would be sent, and loginAll() would wait forever.
      o.concurrency = std::max(1, std::atoi(value()));
    } else if (a == "--mix") {
      o.mix = true;
    } else if (a == "--journals") {
      o.journals = true;
    } else if (a == "--get-config") {
      o.getConfig = true;
    } else if (a == "--relogin") {
      o.relogin = true;
    } else if (a == "--port") {
      o.port = std::atoi(value());
    } else if (a == "--pid") {
      o.pid = std::atoi(value());
    } else {
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  // The battles are played on the content directory the bench writes for its own server, so a
  // server started elsewhere cannot be used.
  if (o.journals && (!o.mix || o.port != 0)) {
    std::printf("--journals goes with --mix, on the bench's own server (not --port)\n");
    return 2;
  }
  // The limit is raised before the fork so that the child inherits it. For 5000 clients it asks
  // for 10064.
  raiseFileLimit(2 * o.clients + 64);

  std::filesystem::path temp;
  int serverPid = o.pid;
  std::uint16_t port = static_cast<std::uint16_t>(o.port);
  if (o.port == 0) {
    // The process id in the name keeps two runs at the same time apart.
    temp = std::filesystem::temp_directory_path() / ("qv-load-" + std::to_string(getpid()));
    writeContent(temp / "content");
    // The pipe carries one number, the port the server ended up with. The parent's read also makes
    // it wait until the server has opened.
    int ports[2];
    if (pipe(ports) != 0) return 1;
    serverPid = fork();
    if (serverPid == 0) {
      close(ports[0]);
      qv::server::ServerLog::setQuiet(true);
      qv::server::ServerSettings s;
      // Port 0 lets the system pick a free port, which is then read back through gamePort().
      s.port = 0;
      s.httpPort = 0;
      s.contentDir = (temp / "content").string();
      s.dbPath = (temp / "server.db").string();
      s.maxConnections = static_cast<std::size_t>(o.clients) + 100;
      // Without journals the mix's reports are those of clients older than journals.
      s.trustUnverifiedReports = !o.journals;
      // Every simulated client comes from 127.0.0.1.
      s.maxConnectionsPerAddress = s.maxConnections;
      s.newProfilesPerMinute = 0;
      // Clients logged in early wait, silent, until every other has logged in.
      s.gameIdleSeconds = 3600;
      qv::server::ServerApp app(s);
      std::string error = app.open();
      // A port of 0 tells the parent that opening failed.
      std::uint16_t p = error.empty() ? app.gamePort() : 0;
      // _exit leaves the child without running the parent's exit handlers or flushing its copy of
      // the output buffers, which would print text twice.
      if (write(ports[1], &p, sizeof p) != sizeof p) _exit(1);
      close(ports[1]);
      if (!error.empty()) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        _exit(1);
      }
      app.run(true);
      _exit(0);
    }
    // The parent must close its copy of the writing end. Otherwise a child that died early would
    // leave the read below waiting forever instead of meeting the end of the pipe.
    close(ports[1]);
    if (read(ports[0], &port, sizeof port) != sizeof port || port == 0) {
      std::printf("the server did not start\n");
      return 1;
    }
    close(ports[0]);
  }

  std::printf("server_load: %d clients, ping every %.1f s for %.1f s%s%s\n", o.clients, o.interval,
              o.duration,
              o.mix ? (o.journals ? ", with a command mix, battles reported with journals"
                                  : ", with a command mix, battles reported without journals")
                    : "",
              o.getConfig ? ", logins ask for the configuration" : "");
  std::unique_ptr<serverload::BattlePlayer> player;
  qv::rules::Records benchRecords;
  if (o.mix) {
    // What one report costs the store thread, both ways, on the store and rules of the server.
    std::filesystem::path costDir =
        std::filesystem::temp_directory_path() / ("qv-load-cost-" + std::to_string(getpid()));
    writeContent(costDir / "content");
    // Four measurements: the short and the long node, each with trusted reports and with replayed
    // journals. Each has a database of its own, so none starts on rows left by another.
    for (int node : {1, 2}) {
      for (bool journals : {false, true}) {
        auto db = costDir / (std::to_string(node) + (journals ? "-journals.db" : "-trusted.db"));
        if (auto cost = serverload::measureStoreThread(costDir / "content", db, journals,
                                                       o.storeBattles, node)) {
          std::string what = std::string(node == 1 ? "node 1 (the tutorial, short)"
                                                   : "node 2 (to the move limit)") +
                             (journals ? ", reports with journals, replayed"
                                       : ", reports without journals, trusted");
          serverload::printStoreCost(what.c_str(), *cost);
        }
      }
    }
    std::filesystem::remove_all(costDir);
  }
  usleep(200 * 1000);
  // The baseline for both per-connection figures. It is -1 without a known process, and then the
  // memory lines are left out.
  long rss0 = serverPid ? rssKb(serverPid) : -1;
  if (o.journals) {
    // The bench's clients play their battles on the records the server was given.
    std::string error;
    // Read from the same directory the server was given. The client's battles and the server's
    // replay have to work from the same records to agree.
    auto content = qv::server::ContentImport::read((temp / "content").string(), error);
    if (content) {
      benchRecords = qv::rules::Records::fromJson(
          content->lists["mapconfig"], content->lists["bossconfig"],
          content->lists["monsterconfig"], content->lists["skillconfig"]);
    }
    player = std::make_unique<serverload::BattlePlayer>(benchRecords, 2);
  }
  Load load(o, port, player.get());
  int rc = 0;
  if (!load.connectAll()) {
    rc = 1;
  } else {
    // connect() returns once the kernel has completed the handshake, which can be before the
    // server accepts. The pause lets it catch up before its memory is read.
    usleep(300 * 1000);
    long rss1 = serverPid ? rssKb(serverPid) : -1;
    double seconds = load.loginAll();
    if (seconds < 0) {
      rc = 1;
    } else {
      usleep(300 * 1000);
      long rss2 = serverPid ? rssKb(serverPid) : -1;
      std::printf(
          "logins: %d in %.3f s = %.0f logins/s (target 1000/s; new profiles, SQLite "
          "WAL synchronous=FULL)\n",
          o.clients, seconds, o.clients / seconds);
      if (rss0 > 0) {
        std::printf(
            "server memory: %ld KB before, %ld KB with %d connected, %ld KB with all "
            "logged in and idle\n",
            rss0, rss1, o.clients, rss2);
        // Both figures are measured from the same baseline, so the second includes the first:
        // growth from 20000 KB to 100000 KB with 5000 clients is 16 KB each.
        std::printf(
            "memory per connection: %.1f KB connected, %.1f KB logged in and idle "
            "(target < 20 KB; includes the store's page cache growth)\n",
            double(rss1 - rss0) / o.clients, double(rss2 - rss0) / o.clients);
      }
      load.pingPhase();
      std::printf("pings: %zu answered, %ld unanswered at the next tick, %ld server errors\n",
                  load.pingMs.size(), load.lostPings, load.errors);
      // The maximum is guarded because an empty list has no element to read; percentile() handles
      // that case itself.
      std::printf(
          "ping round trip: p50 %.3f ms, p99 %.3f ms, max %.3f ms (target p99 < 5 ms "
          "at 5000 clients)\n",
          percentile(load.pingMs, 0.5), percentile(load.pingMs, 0.99),
          load.pingMs.empty() ? 0.0 : *std::max_element(load.pingMs.begin(), load.pingMs.end()));
      if (o.mix) {
        std::printf("commands: %zu answered, round trip p50 %.3f ms, p99 %.3f ms\n",
                    load.cmdMs.size(), percentile(load.cmdMs, 0.5), percentile(load.cmdMs, 0.99));
        std::printf(
            "battle reports: %ld answered in %.1f s = %.0f reports/s (%ld paid, %ld "
            "refused)\n",
            load.reportsPaid + load.reportsRefused, o.duration,
            double(load.reportsPaid + load.reportsRefused) / o.duration, load.reportsPaid,
            load.reportsRefused);
        if (player) {
          std::printf("battles played by the bench's clients: %ld, %.1f ms each\n",
                      player->battlesPlayed(),
                      player->battlesPlayed()
                          ? 1000 * player->secondsPlaying() / double(player->battlesPlayed())
                          : 0.0);
        }
      }
      // Names survive disconnectAll(), so this round measures logins that find their profile
      // already stored.
      if (o.relogin) {
        load.disconnectAll();
        usleep(300 * 1000);
        double again = load.connectAll() ? load.loginAll() : -1;
        if (again > 0) {
          std::printf("logins again: %d existing profiles in %.3f s = %.0f logins/s\n", o.clients,
                      again, o.clients / again);
        }
      }
    }
  }
  // Only a server started here is stopped. Its exit is awaited before the directory goes, so the
  // database is not deleted while in use, and the error code keeps a failed removal from throwing.
  if (o.port == 0 && serverPid > 0) {
    kill(serverPid, SIGTERM);
    int status = 0;
    waitpid(serverPid, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
  }
  return rc;
}
