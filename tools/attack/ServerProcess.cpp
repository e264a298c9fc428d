#include "tools/attack/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace qv::attack {

ServerProcess::ServerProcess(std::string binary, std::filesystem::path folder)
    : binary_(std::move(binary)), folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  if (!std::filesystem::exists(content() / "configs" / "gameconfig")) writeContent(content());
}

ServerProcess::~ServerProcess() {
  kill();
}

void ServerProcess::writeContent(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "configs");
  std::filesystem::create_directories(dir / "AssetBundlesExport" / "Android");
  std::ofstream(dir / "configs" / "mapconfig")
      << R"([{"node":1,"list_boss_id":"1,2","max_turn":20,"power_cost":5,)"
         R"("gift":"{\"exp\":40,\"exp_storage\":10,\"gold\":50}","override_config":"{}"},)"
         R"({"node":2,"list_boss_id":"1","max_turn":20,"power_cost":5,)"
         R"("gift":"{\"exp\":40,\"gold\":50}","override_config":"{}"}])";
  std::ofstream(dir / "configs" / "bossconfig")
      << R"([{"id":1,"name":"A","hp":300,"skill_id":"1","damage":10,"diff":1,"branch":1},)"
         R"({"id":2,"name":"B","hp":300,"skill_id":"1","damage":10,"diff":1,"branch":2}])";
  std::ofstream(dir / "configs" / "monsterconfig")
      << R"([{"id":1,"name":"M","hp":100,"skill_id":"","damage":10,"branch":1}])";
  std::ofstream(dir / "configs" / "skillconfig")
      << R"([{"skill_id":1,"detail":"d","config":"{}"}])";
  std::ofstream(dir / "configs" / "gameconfig")
      << R"({"server":{"ip":"127.0.0.1","port":9933,"port_web":9934,"zone":"Quorvent"},)"
         R"("version":{"main":{"h_android":"0123456789abcdef0123456789abcdef"}},)"
         R"("game_data":{"upgrade_monster":[0,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150]}})";
  std::ofstream(dir / "AssetBundlesExport" / "Android" / "main") << std::string(1 << 20, 'b');
}

std::string ServerProcess::start(const std::string& settingsJson, std::size_t fileLimit) {
  kill();
  const auto settings = folder_ / "settings.json";
  std::ofstream(settings) << settingsJson;
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  pid_ = ::fork();
  if (pid_ == 0) {
    // A campaign that is itself killed (a CI time-out) takes its server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // The log goes to a file: a campaign makes the server say a lot.
    std::FILE* log = std::fopen((folder_ / "server.log").c_str(), "a");
    if (log) ::dup2(fileno(log), STDERR_FILENO);
    if (fileLimit > 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = limit.rlim_max = std::min<rlim_t>(limit.rlim_max, fileLimit);
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::string content = this->content().string();
    std::string db = this->db().string();
    ::execl(binary_.c_str(), binary_.c_str(), "--config", settings.c_str(), "--content",
            content.c_str(), "--db", db.c_str(), "--host", "127.0.0.1", "--port", "0",
            "--http-port", "0", nullptr);
    _exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c = 0;
  while (line.size() < 200) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0 || ::read(out[0], &c, 1) != 1 || c == '\n') break;
    line.push_back(c);
  }
  ::close(out[0]);
  unsigned game = 0;
  unsigned http = 0;
  if (std::sscanf(line.c_str(), "listening game=%u http=%u", &game, &http) != 2) {
    kill();
    return "the server did not start (first line \"" + line + "\"; see " +
           (folder_ / "server.log").string() + ")";
  }
  gamePort_ = static_cast<std::uint16_t>(game);
  httpPort_ = static_cast<std::uint16_t>(http);
  return "";
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ServerProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool ServerProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

long ServerProcess::rssKb() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace qv::attack
