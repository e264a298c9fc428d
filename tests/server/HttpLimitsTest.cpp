// The content server under pressure: the head limit, the head and write deadlines, connection
// caps per address and in all, and the served game address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "TestServer.h"

namespace qv::server::test {
namespace {

using Clock = std::chrono::steady_clock;

// A raw HTTP connection from a chosen loopback address.
class Raw {
 public:
  explicit Raw(std::uint16_t port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Raw() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads until the server closes or `quietMs` pass without a byte; `closed` tells which.
  std::string read(int quietMs = 1000) {
    std::string out;
    char buffer[65536];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) break;
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

int status(const std::string& response) {
  return response.size() < 12 ? 0 : std::atoi(response.substr(9, 3).c_str());
}

std::string body(const std::string& response) {
  std::size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

std::string get(std::uint16_t port, const std::string& target, const char* from = "127.0.0.1") {
  Raw raw(port, from);
  raw.send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  return raw.read();
}

TEST(HttpHeadLimitTest, AHeadOfEightKibibytesIsReadAndOneByteMoreIsRefused) {
  TestServer server;
  ASSERT_TRUE(server.start());
  auto headOf = [](std::size_t total) {
    const std::string start = "GET /configs/mapconfig HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    const std::string end = "\r\nConnection: close\r\n\r\n";
    return start + std::string(total - start.size() - end.size(), 'p') + end;
  };
  ASSERT_EQ(headOf(8192).size(), 8192u);
  Raw exact(server.httpPort());
  exact.send(headOf(8192));
  EXPECT_EQ(status(exact.read()), 200);
  Raw over(server.httpPort());
  over.send(headOf(8193));
  EXPECT_EQ(status(over.read()), 431);
}

TEST(HttpDeadlinesTest, AHeadSentByteByByteIsCutAtItsDeadline) {
  TestServer server([](ServerSettings& s) { s.httpHeaderSeconds = 0.5; });
  ASSERT_TRUE(server.start());
  Raw loris(server.httpPort());
  ASSERT_TRUE(loris.send("GET /configs/mapconfig HTTP/1.1\r\nX-Slow: "));
  auto start = Clock::now();
  // One byte every 50 ms: each would restart a timer that counted idle time.
  while (Clock::now() - start < std::chrono::seconds(3) && loris.send("a")) {
    loris.read(50);
    if (loris.closed()) break;
  }
  auto took = Clock::now() - start;
  EXPECT_TRUE(loris.closed());
  EXPECT_GE(took, std::chrono::milliseconds(400));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  // Others are served meanwhile and after.
  EXPECT_EQ(status(get(server.httpPort(), "/configs/mapconfig")), 200);
}

TEST(HttpDeadlinesTest, AResponseThatDoesNotDrainIsCut) {
  TestServer server([](ServerSettings& s) {
    s.httpWriteSeconds = 0.3;
    s.httpMinBytesPerSecond = 1e12;  // no allowance for the size
  });
  const std::size_t kSize = 24 * 1024 * 1024;  // more than the socket buffers hold
  server.files().write("AssetBundlesExport/Android/huge", std::string(kSize, 'h'));
  ASSERT_TRUE(server.start());
  Raw reader(server.httpPort(), "127.0.0.1", 4096);
  ASSERT_TRUE(reader.send("GET /AssetBundlesExport/Android/huge HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::string got = reader.read(2000);
  EXPECT_TRUE(reader.closed());
  EXPECT_LT(got.size(), kSize);
  EXPECT_EQ(status(got), 200);

  // A reader that keeps up gets the whole file. (A smaller one: the deadline above leaves no
  // allowance for the size, and 24 MiB within 0.3 s is a race on a busy machine.)
  const std::size_t kSmall = 1024 * 1024;
  server.files().write("AssetBundlesExport/Android/small", std::string(kSmall, 's'));
  std::string whole = get(server.httpPort(), "/AssetBundlesExport/Android/small");
  EXPECT_EQ(body(whole).size(), kSmall);
}

TEST(HttpCapsTest, OneAddressIsHeldToItsShareAndTheLongestWaitingMakeRoom) {
  TestServer server([](ServerSettings& s) {
    s.maxHttpConnectionsPerAddress = 2;
    s.maxHttpConnections = 3;
  });
  ASSERT_TRUE(server.start());
  Raw a(server.httpPort(), "127.0.0.1");
  Raw b(server.httpPort(), "127.0.0.1");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Raw c(server.httpPort(), "127.0.0.1");
  std::string refused = c.read();
  EXPECT_EQ(status(refused), 503);
  EXPECT_TRUE(c.closed());

  Raw d(server.httpPort(), "127.0.0.2");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Three open, the limit: the one that waited longest (a) makes room for the newcomer.
  EXPECT_EQ(status(get(server.httpPort(), "/configs/mapconfig", "127.0.0.3")), 200);
  a.read(500);
  EXPECT_TRUE(a.closed());
  ASSERT_TRUE(b.send("GET /configs/mapconfig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(status(b.read()), 200);
}

TEST(ServedGameConfigTest, TheGameConfigNamesTheGameServerAsItListens) {
  TestServer server;
  ASSERT_TRUE(server.start());
  std::string r = get(server.httpPort(), "/configs/gameconfig");
  ASSERT_EQ(status(r), 200);
  auto config = nlohmann::json::parse(body(r), nullptr, false);
  ASSERT_TRUE(config.is_object()) << body(r);
  EXPECT_EQ(config["server"]["port"], server.port());
  EXPECT_EQ(config["server"]["ip"], "127.0.0.1");
  EXPECT_EQ(config["server"]["port_web"], 9934);  // no web socket listener: left as written
  EXPECT_TRUE(config["game_data"].is_object());
  // The file on disk is not touched; a changed file is served changed.
  std::string rewritten = body(r);
  server.files().write("configs/gameconfig",
                       R"({"server":{"ip":"10.0.0.1","port":1,"zone":"Quorvent"},"v":2})");
  auto again = nlohmann::json::parse(body(get(server.httpPort(), "/configs/gameconfig")));
  EXPECT_EQ(again["server"]["port"], server.port());
  EXPECT_EQ(again["v"], 2);

  TestServer behind([](ServerSettings& s) {
    s.publicHost = "play.example.org";
    s.publicPort = 443;
  });
  ASSERT_TRUE(behind.start());
  std::string head = [&] {
    Raw raw(behind.httpPort());
    raw.send("HEAD /configs/gameconfig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return raw.read();
  }();
  std::string served = body(get(behind.httpPort(), "/configs/gameconfig"));
  auto public_ = nlohmann::json::parse(served);
  EXPECT_EQ(public_["server"]["ip"], "play.example.org");
  EXPECT_EQ(public_["server"]["port"], 443);
  EXPECT_NE(head.find("Content-Length: " + std::to_string(served.size()) + "\r\n"),
            std::string::npos)
      << head;
}

}  // namespace
}  // namespace qv::server::test
