// The client library against a bare framing peer: the cases a real server never produces
// (malformed frames, odd splits, kicks, abrupt closes). The normal paths against the real server
// are in NetClientServerTest.cpp.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TestPeer.h"
#include "engine/net/NetClient.h"

namespace qv::net {
namespace {

using testing::TestPeer;

// Drives a NetClient against a scripted loopback peer and checks the events and connection state
// it reports. The test thread plays both ends: it sends through the peer, then moves the client's
// queued events into events_, which the typed queries read without removing anything. Tests that
// need an open connection start with connectAndAccept(), which leaves events_ empty, so later
// index and count checks cover only what followed. Tests outside the fixture build their own
// client, either to pass options to its constructor or to control when it is destroyed.
class NetClientPeerTest : public ::testing::Test {
 protected:
  // Collects events until pred holds for the collected list, or a generous bound passes.
  template <typename Pred>
  bool pumpUntil(Pred pred) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first drain, so one that already holds returns at once
    // and leaves newer events in the client's queue.
    while (!pred()) {
      for (NetEvent& e : client_.takeEvents())
        events_.push_back(std::move(e));
      // Testing again straight after the drain lets an event from the last round count even when
      // the time has just run out.
      if (pred()) break;
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Copies the events of one type in arrival order. get_if gives null for the other alternatives,
  // so they are skipped, and events_ stays as it was.
  template <typename T>
  std::vector<T> eventsOf() const {
    std::vector<T> out;
    for (const NetEvent& e : events_) {
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }

  // An event collected earlier also satisfies this, so clear events_ before waiting for a second
  // event of the same type.
  template <typename T>
  bool waitForEvent() {
    return pumpUntil([this] { return !eventsOf<T>().empty(); });
  }

  // The connect result arrives later as a ConnectionEvent, so the same thread can start the
  // attempt and then accept it. A failed ASSERT here leaves only this helper; the calling test
  // carries on.
  void connectAndAccept() {
    client_.connect("127.0.0.1", peer_.port());
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(waitForEvent<ConnectionEvent>());
    ASSERT_TRUE(eventsOf<ConnectionEvent>()[0].success);
    events_.clear();
  }

  // Lets in-flight events arrive, then checks exactly one loss was reported.
  void expectSingleLoss(const std::string& reasonFragment) {
    ASSERT_TRUE(waitForEvent<ConnectionLostEvent>());
    // The wait above ends at the first loss. This pause gives a wrongly repeated loss time to
    // arrive, so that the count below can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pumpUntil([] { return true; });
    // An explicit drain is needed because pumpUntil takes nothing when its condition already
    // holds.
    for (NetEvent& e : client_.takeEvents())
      events_.push_back(std::move(e));
    const auto losses = eventsOf<ConnectionLostEvent>();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_NE(losses[0].reason.find(reasonFragment), std::string::npos) << losses[0].reason;
    EXPECT_FALSE(client_.isConnected());
  }

  // Members are destroyed in reverse order, so the client goes before the peer it is connected to.
  TestPeer peer_;
  NetClient client_;
  std::vector<NetEvent> events_;
};

TEST_F(NetClientPeerTest, SendsEachMessageKindAndDeliversAnswers) {
  connectAndAccept();
  EXPECT_TRUE(client_.isConnected());
  // Before a successful login the user id is -1; the login result below sets it to 42.
  EXPECT_EQ(client_.myUserId(), -1);

  proto::Object params;
  params.putString("fid", "").putBool("is_get_data_config", true);
  ASSERT_TRUE(client_.login("abc_linux", "", "Quorvent", params));
  auto login = peer_.receive();
  ASSERT_TRUE(login);
  const auto& req = std::get<proto::LoginRequest>(*login);
  EXPECT_EQ(req.userName, "abc_linux");
  EXPECT_EQ(req.zone, "Quorvent");
  EXPECT_EQ(req.params, params);
  ASSERT_TRUE(peer_.send(proto::LoginResult{true, 42, ""}));
  ASSERT_TRUE(waitForEvent<LoginEvent>());
  EXPECT_TRUE(eventsOf<LoginEvent>()[0].success);
  EXPECT_EQ(client_.myUserId(), 42);

  // Both requests are sent before either is read, so the two receives below also check that they
  // leave in call order.
  ASSERT_TRUE(client_.extensionRequest("PingServer", proto::Object{}.putInt("indexPing", 1)));
  ASSERT_TRUE(client_.privateMessage(7, "SendArenaDataUp", proto::Object{}.putInt("turn", 2)));
  auto ext = peer_.receive();
  ASSERT_TRUE(ext);
  EXPECT_EQ(std::get<proto::ExtensionRequest>(*ext).cmd, "PingServer");
  EXPECT_EQ(std::get<proto::ExtensionRequest>(*ext).params.getInt("indexPing"), 1);
  auto pm = peer_.receive();
  ASSERT_TRUE(pm);
  EXPECT_EQ(std::get<proto::PrivateMessageSend>(*pm).toUserId, 7);
  EXPECT_EQ(std::get<proto::PrivateMessageSend>(*pm).data.getInt("turn"), 2);

  ASSERT_TRUE(peer_.send(proto::ExtensionResponse{"PingServer", proto::Object{}}));
  ASSERT_TRUE(peer_.send(proto::PrivateMessage{9, "SendArenaDataUp", proto::Object{}}));
  ASSERT_TRUE(peer_.send(proto::ServerError{"unknown command", false}));
  // One connection keeps the sending order, so waiting for the last of the three answers means the
  // other two have been collected as well.
  ASSERT_TRUE(waitForEvent<ServerErrorEvent>());
  ASSERT_EQ(events_.size(), 4u);  // login, answer, private message, refusal, in order
  EXPECT_EQ(std::get<ExtensionResponseEvent>(events_[1]).cmd, "PingServer");
  EXPECT_EQ(std::get<PrivateMessageEvent>(events_[2]).senderId, 9);
  EXPECT_EQ(std::get<ServerErrorEvent>(events_[3]).reason, "unknown command");
  EXPECT_TRUE(client_.isConnected());  // a refusal is not a kick
}

// Received events stay queued until processEvents() is called, and that call runs the handlers on
// the caller's thread. The test records the thread id inside the handler and compares it with its
// own.
TEST_F(NetClientPeerTest, HandlersRunOnTheThreadThatProcessesEvents) {
  connectAndAccept();
  std::vector<std::string> seen;
  std::thread::id handlerThread;
  NetClient::Handlers handlers;
  // The handler captures locals by reference, so they must outlive each processEvents() call that
  // can run it; the loop below makes the only calls in this test.
  handlers.onExtensionResponse = [&](const ExtensionResponseEvent& e) {
    handlerThread = std::this_thread::get_id();
    seen.push_back(e.cmd);
    // A handler may send; the client stays usable from inside a handler.
    EXPECT_TRUE(client_.extensionRequest("Again", {}));
  };
  client_.setHandlers(handlers);
  ASSERT_TRUE(peer_.send(proto::ExtensionResponse{"LoginOk", proto::Object{}}));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.empty() && std::chrono::steady_clock::now() < giveUp) {
    client_.processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // This also catches a timeout: if the loop gave up, seen is empty and the comparison fails.
  ASSERT_EQ(seen, std::vector<std::string>{"LoginOk"});
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  auto again = peer_.receive();
  ASSERT_TRUE(again);
  EXPECT_EQ(std::get<proto::ExtensionRequest>(*again).cmd, "Again");
}

// A TCP read need not match a frame. Three frames go out in one write, then a fourth goes byte by
// byte, and the client must find the same message boundaries in both cases.
TEST_F(NetClientPeerTest, SplitAndMergedFramesArriveWhole) {
  connectAndAccept();
  proto::Bytes merged;
  for (int i = 0; i < 3; ++i) {
    auto f = proto::encodeMessage(proto::ExtensionResponse{"Cmd" + std::to_string(i),
                                                           proto::Object{}.putInt("i", i)})
                 .value();
    merged.insert(merged.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(peer_.sendRaw(merged));
  auto slow = proto::encodeMessage(proto::ExtensionResponse{"Slow", proto::Object{}}).value();
  for (std::uint8_t b : slow) {
    ASSERT_TRUE(peer_.sendRaw({b}));
    // The short pause makes it likely that the bytes reach the client in separate reads instead of
    // being joined into one.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Three merged answers and the slow one make 4. Stopping at exactly 4 relies on events_ having
  // been emptied by connectAndAccept().
  ASSERT_TRUE(pumpUntil([this] { return eventsOf<ExtensionResponseEvent>().size() == 4; }));
  const auto answers = eventsOf<ExtensionResponseEvent>();
  EXPECT_EQ(answers[0].cmd, "Cmd0");
  EXPECT_EQ(answers[2].params.getInt("i"), 2);
  EXPECT_EQ(answers[3].cmd, "Slow");
}

TEST_F(NetClientPeerTest, LargeAnswersArriveAndOversizedRequestsAreNotSent) {
  connectAndAccept();
  // Close to the 1 MiB frame limit: many reads of the client's buffer make one frame.
  std::vector<proto::Object> records;
  for (int i = 0; i < 20000; ++i) {
    records.push_back(
        proto::Object{}.putInt("id", i).putString("name", "record-name-" + std::to_string(i)));
  }
  const proto::ExtensionResponse big{"GetConfigMap",
                                     proto::Object{}.putObjectArray("lcm", records)};
  // Guards the test data itself: if the encoding became much smaller, the answer would no longer
  // exercise a frame near the limit. 800,000 bytes is still below the 1,048,576 of the limit.
  ASSERT_GT(proto::encodeMessage(big).value().size(), 800u * 1000);
  ASSERT_TRUE(peer_.send(big));
  ASSERT_TRUE(waitForEvent<ExtensionResponseEvent>());
  EXPECT_EQ(eventsOf<ExtensionResponseEvent>()[0].params.getObjectArray("lcm"), records);

  // Above the limit the request is refused locally and the connection stays usable.
  const std::string tooBig(2 * 1024 * 1024, 'y');
  // The string alone is 2,097,152 bytes, twice the frame limit, so the request fails whatever the
  // encoding adds.
  EXPECT_FALSE(
      client_.extensionRequest("UpdateUserConfig", proto::Object{}.putString("s", tooBig)));
  EXPECT_TRUE(client_.isConnected());
  // The peer's next message must be this one, which shows that no part of the refused request
  // reached the wire to upset the framing.
  ASSERT_TRUE(client_.extensionRequest("PingServer", {}));
  auto next = peer_.receive();
  ASSERT_TRUE(next);
  EXPECT_EQ(std::get<proto::ExtensionRequest>(*next).cmd, "PingServer");
}

TEST(NetClientSendQueueTest, AServerThatStopsReadingClosesTheConnection) {
  TestPeer peer;  // accepts, then never reads
  NetClient::Options options;
  // A chunk carries 60 KiB of padding, so four fit under this 256 KiB cap and a fifth waiting one
  // exceeds it. The loop can offer 4000 chunks, about 234 MiB, if the connection stays open that
  // long.
  options.maxPendingSendBytes = 256 * 1024;
  NetClient client(options);
  client.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.accept());
  std::vector<NetEvent> events;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!client.isConnected() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const proto::Object chunk = proto::Object{}.putString("pad", std::string(60 * 1024, 'p'));
  // Far more than the kernel buffers hold: the queue must overflow long before the end.
  for (int i = 0; i < 4000 && client.isConnected(); ++i) {
    client.extensionRequest("Flood", chunk);
    if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The loss event may be collected later than isConnected() turns false, so it is waited for
  // separately. The deadline is shared with the connect wait above, which keeps both within ten
  // seconds.
  while (std::chrono::steady_clock::now() < giveUp) {
    for (NetEvent& e : client.takeEvents())
      events.push_back(std::move(e));
    bool lost = false;
    for (const NetEvent& e : events)
      lost = lost || std::holds_alternative<ConnectionLostEvent>(e);
    if (lost) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<std::string> reasons;
  for (const NetEvent& e : events) {
    if (const auto* lost = std::get_if<ConnectionLostEvent>(&e)) reasons.push_back(lost->reason);
  }
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_NE(reasons[0].find("send queue overflow"), std::string::npos) << reasons[0];
}

// Each case breaks a different stage: the frame header, the payload decoding, the message type,
// the message direction, and last a valid error that orders a close. The loss reason must tell
// them apart.
TEST_F(NetClientPeerTest, BadDataFromTheServerClosesWithAClearReason) {
  struct Case {
    const char* name;
    proto::Bytes bytes;
    const char* reason;
  };
  // The header announces 3 bytes and exactly 3 follow, so framing succeeds and the failure comes
  // from decoding the payload.
  proto::Bytes garbage = {0, 0, 0, 3, 0xde, 0xad, 0xbe};
  proto::Bytes notMessage =
      proto::encodeFrame(proto::Object{}.putString("type", "teleport")).value();
  // A well-formed login message, but one that only clients send, so it decodes correctly and is
  // refused for its direction.
  proto::Bytes wrongWay =
      proto::encodeMessage(proto::LoginRequest{"x", "", "z", proto::Object{}}).value();
  proto::Bytes kick = proto::encodeMessage(proto::ServerError{"too fast", true}).value();
  const std::vector<Case> cases = {
      {"oversized frame header", {0x7f, 0xff, 0xff, 0xff}, "malformed frame"},
      {"undecodable payload", garbage, "malformed message"},
      {"object that is no message", notMessage, "unknown message type"},
      {"client-only message", wrongWay, "unexpected \"login\""},
      {"kick", kick, "kicked by the server: too fast"},
  };
  // The same client serves all the cases, so each pass after the first also shows that it can
  // connect again after a protocol failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    connectAndAccept();
    ASSERT_TRUE(peer_.sendRaw(c.bytes));
    expectSingleLoss(c.reason);
    EXPECT_FALSE(client_.extensionRequest("PingServer", {}));
    EXPECT_TRUE(peer_.waitForClose());  // the client really hung up
  }
}

TEST_F(NetClientPeerTest, ServerGoingAwayGivesOneLossAndTheClientCanReconnect) {
  connectAndAccept();
  peer_.closeConnection();
  expectSingleLoss("closed by the server");
  EXPECT_FALSE(client_.login("u", "", "z", {}));

  events_.clear();
  connectAndAccept();  // same client, new connection
  ASSERT_TRUE(client_.login("u", "", "z", {}));
  EXPECT_TRUE(peer_.receive());
}

TEST_F(NetClientPeerTest, DisconnectReportsOneLossAndHangsUp) {
  connectAndAccept();
  client_.connect("127.0.0.1", peer_.port());  // ignored while open
  client_.disconnect();
  EXPECT_FALSE(client_.isConnected());
  expectSingleLoss("disconnect");
  EXPECT_TRUE(peer_.waitForClose());
  // connectAndAccept() cleared the first connect's event, so one found here could only come from
  // the second connect call, which must have no effect.
  EXPECT_TRUE(eventsOf<ConnectionEvent>().empty());
}

TEST_F(NetClientPeerTest, RefusedConnectReportsFailure) {
  // The port is read while the listener still exists; once it is gone, connecting to that port is
  // refused.
  const std::uint16_t port = peer_.port();
  peer_.stopListening();
  client_.connect("127.0.0.1", port);
  ASSERT_TRUE(waitForEvent<ConnectionEvent>());
  const auto result = eventsOf<ConnectionEvent>()[0];
  EXPECT_FALSE(result.success);
  EXPECT_FALSE(result.errorMessage.empty());
  EXPECT_FALSE(client_.isConnected());
  EXPECT_FALSE(client_.extensionRequest("PingServer", {}));
  EXPECT_TRUE(eventsOf<ConnectionLostEvent>().empty());  // never open, so never lost
}

TEST_F(NetClientPeerTest, UnresolvableHostReportsFailure) {
  // The .invalid top-level domain is reserved and never resolves, so the test does not depend on
  // the network it runs in.
  client_.connect("no-such-host.invalid", 1);
  ASSERT_TRUE(waitForEvent<ConnectionEvent>());
  EXPECT_FALSE(eventsOf<ConnectionEvent>()[0].success);
}

TEST(NetClientConnectTest, ConnectThatNeverCompletesTimesOut) {
  // A listener that never accepts, with its backlog already full: further handshakes stall.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Linux still queues a connection with a backlog of 0, which is why several fillers are used
  // instead of relying on the zero alone.
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, because the connects that find the queue full would otherwise hang this
    // thread.
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  NetClient::Options options;
  options.connectTimeout = std::chrono::milliseconds(300);
  NetClient client(options);
  // Port 0 was bound, so the kernel chose one; getsockname() wrote it into addr in network byte
  // order, hence ntohs.
  client.connect("127.0.0.1", ntohs(addr.sin_port));
  std::vector<NetEvent> events;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (events.empty() && std::chrono::steady_clock::now() < giveUp) {
    events = client.takeEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The sockets are closed before the assertions, since a failed ASSERT would return from the test
  // and leak them.
  for (int c : fillers)
    ::close(c);
  ::close(fd);
  ASSERT_EQ(events.size(), 1u);
  const auto& result = std::get<ConnectionEvent>(events[0]);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.errorMessage, "connection timed out");
}

TEST(NetClientLifetimeTest, DestroyingAConnectedClientWithPendingWorkIsClean) {
  TestPeer peer;
  {
    NetClient client;
    client.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.accept());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!client.isConnected() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The peer reads none of these and the client never takes its events, so destruction meets
    // work in both directions.
    for (int i = 0; i < 100; ++i)
      client.extensionRequest("Spam", proto::Object{}.putInt("i", i));
    peer.send(proto::ExtensionResponse{"Unread", {}});
  }  // destructor stops and joins with sends queued and events unread
  EXPECT_TRUE(peer.waitForClose());
}

}  // namespace
}  // namespace qv::net
