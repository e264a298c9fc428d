/*
 * Runs a real test server and talks to it over loopback sockets to check which files its HTTP side
 * hands out, with which headers, and which requests it turns away. Each fixture test plants decoy
 * files and links in the content tree before the server starts, then writes its request bytes by
 * hand so that odd targets arrive unaltered. Replies come back as one raw string, which small
 * helpers cut into status, header and body. The last test asks the resolver directly, without a
 * server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestServer.h"
#include "server/ContentResolver.h"

namespace qv::server::test {
namespace {

namespace fs = std::filesystem;

// Sends raw request bytes and reads until the server closes or goes quiet.
std::string roundTrip(std::uint16_t port, const std::string& request, int quietMs = 1000) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    // A failed connect yields an empty reply, which status() turns into 0, so the caller's own
    // expectation fails.
    return "";
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char buffer[65536];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // The timeout starts anew for each chunk: it bounds silence, not the whole exchange. A
    // connection the server keeps open costs one full quietMs at the end.
    if (::poll(&p, 1, quietMs) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// "Connection: close" lets roundTrip end when the server closes instead of waiting out the quiet
// time. The target is pasted in without escaping.
std::string get(std::uint16_t port, const std::string& target, const char* method = "GET") {
  return roundTrip(port, std::string(method) + " " + target +
                             " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

// In "HTTP/1.1 200 OK" the code sits at offsets 9 to 11, hence the minimum of 12 bytes. Anything
// shorter gives 0, which equals no expected status.
int status(const std::string& response) {
  if (response.size() < 12) return 0;
  return std::atoi(response.substr(9, 3).c_str());
}

// The leading line break ties the match to the start of a line. The name must match in case, and a
// missing header gives "".
std::string header(const std::string& response, const std::string& name) {
  std::size_t at = response.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  // The 4 covers the line break before the name and the ": " after it: for Content-Length, 14
  // characters, the value starts 18 past the match.
  std::size_t start = at + name.size() + 4;
  return response.substr(start, response.find("\r\n", start) - start);
}

std::string body(const std::string& response) {
  std::size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

class HttpContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path content = server.files().content();
    std::ofstream(server.files().root() / "secret.txt") << "outside";
    std::ofstream(content / "secret.txt") << "not served";
    // Two links lead out of the content directory, one as a file and one as a folder; link-in
    // stays inside and must keep working.
    fs::create_symlink(server.files().root() / "secret.txt", content / "configs" / "link-out");
    fs::create_directory_symlink(server.files().root(), content / "AssetBundlesExport" / "dir-out");
    fs::create_symlink(content / "configs" / "mapconfig", content / "configs" / "link-in");
    // A fatal failure here keeps the test body from running against a server that never started.
    ASSERT_TRUE(server.start());
  }
  TestServer server;
};

TEST_F(HttpContentTest, ServesConfigsAndBundlesWithLengthAndType) {
  std::ifstream in(server.files().content() / "configs" / "mapconfig", std::ios::binary);
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string r = get(server.httpPort(), "/configs/mapconfig");
  EXPECT_EQ(status(r), 200);
  EXPECT_EQ(header(r, "Content-Type"), "application/json");
  EXPECT_EQ(header(r, "Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(body(r), expected);

  std::string bundle = get(server.httpPort(), "/AssetBundlesExport/Android/main");
  EXPECT_EQ(status(bundle), 200);
  EXPECT_EQ(header(bundle, "Content-Type"), "application/octet-stream");
  // 100000 bytes exceed one 65536-byte receive, so the body has to be pieced together.
  EXPECT_EQ(body(bundle), std::string(100000, 'b'));

  std::string head = get(server.httpPort(), "/AssetBundlesExport/Android/main", "HEAD");
  EXPECT_EQ(status(head), 200);
  EXPECT_EQ(header(head, "Content-Length"), "100000");
  EXPECT_EQ(body(head), "");

  // A query string does not change the file; a link inside the directory is followed.
  EXPECT_EQ(body(get(server.httpPort(), "/configs/mapconfig?v=3")), expected);
  EXPECT_EQ(body(get(server.httpPort(), "/configs/link-in")), expected);
}

TEST_F(HttpContentTest, KeepAliveServesSeveralRequestsOnOneConnection) {
  // The first two requests name no Connection field and rely on HTTP/1.1 staying open by default;
  // the third closes, which ends the read.
  std::string r = roundTrip(server.httpPort(),
                            "HEAD /configs/mapconfig HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /configs/skillconfig HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::size_t first = r.find("HTTP/1.1 200");
  // Searching from just past the previous match checks the order of the replies as well as their
  // presence.
  std::size_t second = r.find("HTTP/1.1 200", first + 1);
  std::size_t third = r.find("HTTP/1.1 404", second + 1);
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_NE(third, std::string::npos);
}

TEST_F(HttpContentTest, NothingOutsideTheServedFoldersIsReachable) {
  // Some of these name a file that exists, such as "/configs/./mapconfig" and
  // "/configs//mapconfig": such paths are refused, not normalised. "%252e" decodes once to "%2e",
  // so only a second decoding would make dots of it.
  const char* targets[] = {
      "/secret.txt",
      "/configs/../secret.txt",
      "/configs/../../secret.txt",
      "/configs/./mapconfig",
      "/configs/%2e%2e/secret.txt",
      "/configs/%2E%2E/%2E%2E/secret.txt",
      "/configs/..%2fsecret.txt",
      "/configs%2fmapconfig",
      "/configs/%252e%252e/secret.txt",
      "/configs\\..\\secret.txt",
      "/configs/mapconfig%00.png",
      "/configs/%zz",
      "//etc/passwd",
      "/etc/passwd",
      "/configs/",
      "/configs",
      "/configs//mapconfig",
      "/configs/link-out",
      "/AssetBundlesExport/dir-out/secret.txt",
      "/AssetBundlesExport/Android",
      "/AssetBundlesExport/Android/missing",
      "http://localhost/configs/mapconfig",
      "*",
  };
  for (const char* target : targets) {
    std::string r = get(server.httpPort(), target);
    EXPECT_EQ(status(r), 404) << target;
    EXPECT_EQ(body(r).find("outside"), std::string::npos) << target;
  }
}

TEST_F(HttpContentTest, MalformedOrUnsupportedRequests) {
  EXPECT_EQ(status(get(server.httpPort(), "/configs/mapconfig", "POST")), 405);
  EXPECT_EQ(status(roundTrip(server.httpPort(), "nonsense\r\n\r\n")), 400);
  EXPECT_EQ(status(roundTrip(server.httpPort(),
                             "GET /configs/mapconfig HTTP/1.1\r\nHost: x\r\n"
                             "Content-Length: 5\r\n\r\nhello")),
            400);
  // The head never reaches its blank line, so the 431 must come from the size alone.
  std::string huge = "GET /configs/mapconfig HTTP/1.1\r\nX-Filler: " + std::string(20000, 'a');
  EXPECT_EQ(status(roundTrip(server.httpPort(), huge)), 431);
  // Still serving afterwards.
  EXPECT_EQ(status(get(server.httpPort(), "/configs/mapconfig")), 200);
}

TEST(ContentResolverTest, MissingDirectoryResolvesNothing) {
  ContentResolver resolver("/nonexistent/quorvent/content");
  EXPECT_FALSE(resolver.rootExists());
  EXPECT_FALSE(resolver.resolve("/configs/mapconfig"));
}

}  // namespace
}  // namespace qv::server::test
