/*
 * Requests run against a local server, and the tests check their content, progress and kind of
 * failure. Calling get only starts a request; the work happens in poll, on the caller's thread,
 * and several requests can share one client. A request is held by shared pointer and can outlive
 * the client, which cancels whatever is unfinished when it is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/assets/HttpClient.h"
#include "tests/engine/assets/TestHttpServer.h"

namespace {

// Gives up silently after 20000 rounds of at least 1 ms, so callers check done themselves.
void finish(qv::HttpClient& http, const qv::HttpRequest& request) {
  for (int i = 0; i < 20000 && !request.done(); ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

TEST(HttpClient, FetchesTextAndBytes) {
  qvtest::TestHttpServer server;
  std::string body;
  // The bytes run from 0 to 250 and repeat. Zeros show that the body is not cut as a C string, and
  // since 251 shares no factor with power-of-two buffer sizes, a lost or swapped block would show.
  for (int i = 0; i < 200000; ++i)
    body.push_back(static_cast<char>(i % 251));
  server.serve("/configs/gameconfig", R"({"version":{}})");
  server.serve("/big", body);
  qv::HttpClient http;
  auto text = http.get(server.url("/configs/gameconfig"));
  auto bytes = http.get(server.url("/big"));
  // Nothing can be finished before the first poll.
  EXPECT_FALSE(text->done());
  EXPECT_EQ(text->progress(), 0.0f);
  float last = 0.0f;
  bool monotonic = true;
  // Polls by hand instead of through finish, to sample the progress after each round and see that
  // it never falls.
  for (int i = 0; i < 20000 && !(text->done() && bytes->done()); ++i) {
    http.poll();
    if (bytes->progress() < last) monotonic = false;
    last = bytes->progress();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(text->ok()) << text->error();
  EXPECT_EQ(text->text(), R"({"version":{}})");
  EXPECT_EQ(text->status(), 200);
  ASSERT_TRUE(bytes->ok()) << bytes->error();
  EXPECT_EQ(bytes->text(), body);
  EXPECT_EQ(bytes->progress(), 1.0f);
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(http.pending(), 0u);
}

TEST(HttpClient, FailuresCarryTheirKindAndAText) {
  qvtest::TestHttpServer server;
  server.serve("/large", std::string(5000, 'x'));
  server.hang("/slow");
  struct Case {
    const char* what;
    std::string url;
    qv::HttpOptions options;
    qv::HttpRequest::Failure failure;
    const char* text;
  };
  qv::HttpOptions small;
  // The body at /large has 5000 bytes, five times this limit.
  small.maxBytes = 1000;
  qv::HttpOptions quick;
  quick.timeoutSeconds = 0.3;
  const Case cases[] = {
      {"not found", server.url("/nothing"), {}, qv::HttpRequest::Failure::NotFound, "not found"},
      {"refused",
       "http://127.0.0.1:" + std::to_string(qvtest::closedPort()) + "/x",
       {},
       qv::HttpRequest::Failure::Refused,
       "refused"},
      {"timeout", server.url("/slow"), quick, qv::HttpRequest::Failure::TimedOut, "timed out"},
      {"oversize", server.url("/large"), small, qv::HttpRequest::Failure::TooLarge, "too large"},
      {"other scheme", "file:///etc/hostname", {}, qv::HttpRequest::Failure::Other, "file"},
  };
  qv::HttpClient http;
  for (const auto& c : cases) {
    auto request = http.get(c.url, c.options);
    finish(http, *request);
    ASSERT_TRUE(request->done()) << c.what;
    EXPECT_FALSE(request->ok()) << c.what;
    EXPECT_EQ(request->failure(), c.failure) << c.what << ": " << request->error();
    EXPECT_NE(request->error().find(c.text), std::string::npos) << request->error();
    // A failed request exposes no partial body, even when some data may have arrived before the
    // size limit was hit.
    EXPECT_TRUE(request->bytes().empty()) << c.what;
  }
}

TEST(HttpClient, DestroyingTheClientCancelsPendingRequests) {
  qvtest::TestHttpServer server;
  server.hang("/slow");
  std::shared_ptr<qv::HttpRequest> request;
  {
    qv::HttpClient http;
    request = http.get(server.url("/slow"));
    // Gives the client a turn at the request, which is still unanswered when the scope ends.
    http.poll();
  }
  EXPECT_TRUE(request->done());
  EXPECT_EQ(request->failure(), qv::HttpRequest::Failure::Cancelled);
}
