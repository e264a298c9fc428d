#include "tools/attack/Observer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/attack/GameLink.h"

namespace qv::attack {

using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr const char* kMainName = "observer-main_Android";
constexpr const char* kLoginName = "observer-login_Android";

}  // namespace

Observer::Observer(std::uint16_t gamePort, std::uint16_t httpPort, int timeoutMs)
    : gamePort_(gamePort), httpPort_(httpPort), timeoutMs_(timeoutMs) {}

Observer::~Observer() {
  stop();
}

std::string Observer::start() {
  // Both profiles exist before the attack, as a returning player's do.
  for (const char* name : {kMainName, kLoginName}) {
    GameLink link;
    std::string error = link.connect(gamePort_, "127.0.0.1", timeoutMs_);
    if (!error.empty()) return "observer: " + error;
    auto login = link.login(name, timeoutMs_);
    if (!login.ok) return "observer: login: " + login.error;
  }
  stop_ = false;
  thread_ = std::thread([this] { run(); });
  return "";
}

void Observer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool Observer::fetch(std::string& error) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(httpPort_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = std::string("content: connect: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  const char request[] = "GET /configs/gameconfig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
  std::string response;
  char buffer[16384];
  while (true) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    response.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t head = response.find("\r\n\r\n");
  std::size_t length = response.find("Content-Length: ");
  if (response.compare(0, 12, "HTTP/1.1 200") != 0 || head == std::string::npos ||
      length == std::string::npos ||
      std::strtoul(response.c_str() + length + 16, nullptr, 10) != response.size() - head - 4) {
    error = "content: " + (response.empty() ? std::string("no answer") : response.substr(0, 40));
    return false;
  }
  return true;
}

void Observer::run() {
  GameLink main;
  int tick = 0;
  int pingIndex = 0;
  auto nextTick = Clock::now();
  while (!stop_) {
    nextTick += std::chrono::milliseconds(50);
    std::string error;
    if (!main.open()) {
      auto start = Clock::now();
      error = main.connect(gamePort_, "127.0.0.1", timeoutMs_);
      auto login = error.empty() ? main.login(kMainName, timeoutMs_) : GameLink::Login{};
      if (!login.ok) {
        logins_.fail("main connection: " + (error.empty() ? login.error : error));
        main.close();
        std::this_thread::sleep_until(nextTick);
        continue;
      }
      logins_.add(since(start));
    }
    // A ping on the open connection.
    {
      proto::Object params;
      params.putInt("indexPing", ++pingIndex);
      auto start = Clock::now();
      if (main.request("PingServer", params, &error, timeoutMs_)) {
        pings_.add(since(start));
      } else {
        pings_.fail(error);
        main.close();
      }
    }
    // A command that goes through the store and its commit.
    if (tick % 2 == 0 && main.open()) {
      auto start = Clock::now();
      if (main.request("UpdatePowerByTimer", proto::Object(), &error, timeoutMs_)) {
        commands_.add(since(start));
      } else {
        commands_.fail(error);
        main.close();
      }
    }
    // The configuration, as a starting client fetches it.
    if (tick % 4 == 1) {
      auto start = Clock::now();
      if (fetch(error)) {
        content_.add(since(start));
      } else {
        content_.fail(error);
      }
    }
    // A login on a connection of its own, from connecting to "LoginOk".
    if (tick % 8 == 3) {
      GameLink link;
      auto start = Clock::now();
      error = link.connect(gamePort_, "127.0.0.1", timeoutMs_);
      auto login = error.empty() ? link.login(kLoginName, timeoutMs_) : GameLink::Login{};
      if (login.ok) {
        logins_.add(since(start));
      } else {
        logins_.fail(error.empty() ? login.error : error);
      }
    }
    ++tick;
    std::this_thread::sleep_until(nextTick);
  }
}

Samples Observer::all() const {
  Samples out;
  for (const Samples* s : {&logins_, &pings_, &commands_, &content_})
    out.merge(*s);
  return out;
}

bool Observer::report(double goalMs) const {
  std::printf("  observer logins   %s\n", logins_.describe().c_str());
  std::printf("  observer pings    %s\n", pings_.describe().c_str());
  std::printf("  observer commands %s\n", commands_.describe().c_str());
  std::printf("  observer content  %s\n", content_.describe().c_str());
  Samples everything = all();
  double p99 = everything.percentile(0.99);
  std::printf("  observer p99 %.2f ms over %zu operations (goal < %.0f ms): %s; %zu failed\n", p99,
              everything.count(), goalMs, p99 < goalMs ? "met" : "not met", everything.failures());
  return everything.failures() == 0 && everything.count() > 0;
}

}  // namespace qv::attack
