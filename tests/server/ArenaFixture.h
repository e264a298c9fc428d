#pragma once

// Players of the arena against the real server on loopback: the test content holds six monsters
// of six colours, the arena looks at its queue and deadlines every 10 ms, the results come from
// the players' reports, and the test moves the server's clock by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TestClient.h"
#include "TestServer.h"
#include "protocol/Commands.h"
#include "server/Sha256.h"

namespace qv::server::test {

namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;

inline const char* kArenaMonsters =
    R"([{"id":1,"name":"Sprout","hp":100,"skill_id":"","damage":10,"branch":1},
 {"id":2,"name":"Pebble","hp":120,"skill_id":"","damage":9.5,"branch":"2"},
 {"id":3,"name":"Wisp","hp":110,"skill_id":"","damage":11,"branch":3},
 {"id":4,"name":"Spark","hp":90,"skill_id":"","damage":12,"branch":4},
 {"id":5,"name":"Glow","hp":130,"skill_id":"","damage":8,"branch":5},
 {"id":6,"name":"Cinder","hp":105,"skill_id":"","damage":10,"branch":6}])";

// One logged-in player: its connection and what the server said to it.
struct ArenaPlayer {
  TestClient client;
  std::string name;
  std::int32_t sfsId = 0;
  proto::Object profile;
  std::vector<std::string> skipped;  // messages passed over while waiting for another

  bool login(std::uint16_t port) {
    if (!client.connect(port)) return false;
    auto found = findLoginOk(client.login(name));
    if (!found) return false;
    profile = *found;
    sfsId = client.userId();
    return true;
  }

  // The next message that `match` accepts within `timeoutMs`; others are passed over (noted).
  std::optional<proto::Message> waitFor(const std::function<bool(const proto::Message&)>& match,
                                        int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      auto m = client.receive(std::max(1, left));
      if (!m) return std::nullopt;
      if (match(*m)) return m;
      skipped.push_back(describe(*m));
    }
    return std::nullopt;
  }
  // The next push or answer under `cmd`.
  std::optional<proto::Object> push(const std::string& cmd, int timeoutMs = 2000) {
    auto m = waitFor(
        [&](const proto::Message& m) {
          auto* ext = std::get_if<proto::ExtensionResponse>(&m);
          return ext && ext->cmd == cmd;
        },
        timeoutMs);
    if (!m) return std::nullopt;
    return std::get<proto::ExtensionResponse>(*m).params;
  }
  std::optional<proto::PrivateMessage> privateMessage(int timeoutMs = 2000) {
    auto m = waitFor(
        [](const proto::Message& m) { return std::holds_alternative<proto::PrivateMessage>(m); },
        timeoutMs);
    if (!m) return std::nullopt;
    return std::get<proto::PrivateMessage>(*m);
  }
  // The reason of the next protocol error.
  std::string error(int timeoutMs = 2000) {
    auto m = waitFor(
        [](const proto::Message& m) { return std::holds_alternative<proto::ServerError>(m); },
        timeoutMs);
    return m ? std::get<proto::ServerError>(*m).reason : std::string("(no error)");
  }
  // Whatever arrives within `ms` (nothing expected).
  std::optional<proto::Message> anything(int ms = 150) { return client.receive(ms); }

  bool step(std::int32_t to, const char* text, proto::Object data) {
    return client.send(proto::PrivateMessageSend{to, text, std::move(data)});
  }
  bool press(std::int32_t to, int x, int y, const char* text = cmd::kSendArenaDataStart) {
    proto::Object data;
    data.putInt(key::kHexGridX, x).putInt(key::kHexGridY, y);
    return step(to, text, data);
  }
  bool release(std::int32_t to, bool eaten) {
    proto::Object data;
    data.putBool(key::kBoolActionHex, eaten);
    return step(to, cmd::kSendArenaDataUp, data);
  }
  std::optional<proto::Object> report(bool playerDie, bool opponentDie, int timeoutMs = 2000) {
    return client.request(cmd::kUpdateAfterArenaGame, reportParams(playerDie, opponentDie), nullptr,
                          timeoutMs);
  }
  static proto::Object reportParams(bool playerDie, bool opponentDie) {
    proto::Object o;
    o.putInt(key::kNode, 1)
        .putBool(key::kPlayerDie, playerDie)
        .putBool(key::kOpponentDie, opponentDie)
        .putIntArray(key::kListMonsters, {1, 2, 3, 4, 5});
    return o;
  }

  static std::string describe(const proto::Message& m) {
    if (auto* ext = std::get_if<proto::ExtensionResponse>(&m)) return ext->cmd;
    if (auto* err = std::get_if<proto::ServerError>(&m)) return "error: " + err->reason;
    if (auto* pm = std::get_if<proto::PrivateMessage>(&m)) return "pm: " + pm->message;
    return std::string(proto::messageTypeName(m));
  }
};

class ArenaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    server.files().write("configs/monsterconfig", kArenaMonsters);
    ASSERT_TRUE(server.start());
  }

  std::unique_ptr<ArenaPlayer> player(const std::string& name) {
    auto p = std::make_unique<ArenaPlayer>();
    p->name = name + "_Android";
    EXPECT_TRUE(p->login(server.port())) << name;
    return p;
  }
  static void search(ArenaPlayer& p, bool expectQueued = true) {
    auto answer = p.client.request(cmd::kSearchArena, proto::Object());
    ASSERT_TRUE(answer) << p.name;
    EXPECT_EQ(answer->getInt(key::kStatus), 1) << answer->toJson();
    EXPECT_EQ(answer->getBool(key::kQueued), expectQueued) << p.name;
  }
  // Two players paired at once (equal ratings); their "MatchArena" pushes.
  struct Match {
    proto::Object a, b;
    // The player whose turn it is first, and the other.
    ArenaPlayer* first = nullptr;
    ArenaPlayer* second = nullptr;
  };
  Match pair(ArenaPlayer& a, ArenaPlayer& b) {
    Match m;
    search(a);
    search(b);
    auto pa = a.push(cmd::kMatchArena);
    auto pb = b.push(cmd::kMatchArena);
    EXPECT_TRUE(pa && pb);
    if (!pa || !pb) return m;
    m.a = *pa;
    m.b = *pb;
    const std::int32_t turn = m.a.getInt(key::kSfsIdTurn);
    m.first = turn == a.sfsId ? &a : &b;
    m.second = turn == a.sfsId ? &b : &a;
    return m;
  }
  // A column of the player's profile row (the store keeps the name's SHA-256 only).
  std::int64_t user(const ArenaPlayer& p, const std::string& column) {
    return server.sqlInt("SELECT " + column + " FROM users WHERE name_hash = '" +
                         Sha256::hex(p.name) + "'");
  }
  void setUser(const ArenaPlayer& p, const std::string& assignments) {
    server.sql("UPDATE users SET " + assignments + " WHERE name_hash = '" + Sha256::hex(p.name) +
               "'");
  }
  std::int64_t monsterExp(const ArenaPlayer& p, int id) {
    return server.sqlInt("SELECT exp FROM monsters WHERE monster_id = " + std::to_string(id) +
                         " AND user_id = " + std::to_string(user(p, "id")));
  }

  // These tests draw steps by hand that are no links on the real board, and look at the relay and
  // at results from the players' reports: the server's own copy of the match is off here
  // (ArenaRefereeTest plays real matches with it on).
  TestServer server{[](ServerSettings& s) {
    s.arena.tickMs = 10;
    s.arena.referee = false;
  }};
};

}  // namespace qv::server::test
