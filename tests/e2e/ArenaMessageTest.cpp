// The arena's pushes and private messages. The reference server relays only the checked steps of
// a running match, so a framing peer plays the server here: it sends what a server must never
// pass on (a stranger's messages, our own sent back) to show that the client ignores them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/services/ServerCommand.h"
#include "server/client/TestPeer.h"

namespace qv::e2e {
namespace {

using net::testing::TestPeer;
using proto::Object;

class ArenaMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    device.client->ConnectServer("127.0.0.1", peer.port(), "Quorvent", true);
    ASSERT_TRUE(peer.accept());
    // The connection event runs in a frame and sends the login.
    ASSERT_TRUE(device.waitFor([&] { return device.client->IsConnected(); }));
    for (int i = 0; i < 20; ++i) {
      device.frame(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::optional<proto::Message> message = peer.receive();
    ASSERT_TRUE(message);
    auto* request = std::get_if<proto::LoginRequest>(&*message);
    ASSERT_TRUE(request);
    login = *request;
    ASSERT_TRUE(peer.send(proto::LoginResult{true, kMe, ""}));
    device.client->ArenaMessageReceiver = [this](const std::string& text, const Object& data) {
      received.emplace_back(text, data.getInt("step"));
    };
  }

  static proto::PrivateMessage message(std::int32_t sender, std::string text, int step) {
    Object data;
    data.putInt("step", step);
    return proto::PrivateMessage{sender, std::move(text), data};
  }

  static constexpr std::int32_t kMe = 7, kOpponent = 42, kStranger = 99;
  Device device;
  TestPeer peer;
  std::optional<proto::LoginRequest> login;
  std::vector<std::pair<std::string, int>> received;
};

TEST_F(ArenaMessageTest, LoginCarriesTheDeviceIdentityAndTheAccountIds) {
  EXPECT_EQ(login->userName, device.deviceId() + "_" + Application::platformName());
  EXPECT_EQ(login->password, "");
  EXPECT_EQ(login->zone, "Quorvent");
  for (const char* key : {"fid", "gid", "aip", "divice_model", "divice_name"}) {
    auto value = login->params.tryGetString(key);
    ASSERT_TRUE(value) << key;
    EXPECT_EQ(value->find('\''), std::string::npos) << key;
  }
  EXPECT_EQ(login->params.getString("fid", "?"), "");
  EXPECT_TRUE(login->params.getBool("is_get_data_config"));
}

TEST_F(ArenaMessageTest, MatchIsStoredAndOnlyTheOpponentsMovesArePassedOn) {
  Object match;
  match.putInt("sfs_id", kOpponent)
      .putIntArray("arena_list_monster", {1, 2, 3, 4, 5, 6})
      .putString("board_game_arena", "1_3_2_0")
      .putInt("sfs_id_turn", kMe);
  ASSERT_TRUE(peer.send(proto::ExtensionResponse{ServerCommand::MATCH_ARENA_SUCCESS, match}));
  LogCapture log;  // the arena scene is not registered here: its load is refused, logged
  ASSERT_TRUE(device.waitFor([] { return ArenaGameStatic::OpponentSFSId == kOpponent; }));
  EXPECT_EQ(ArenaGameStatic::ArenaListMonster, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ArenaGameStatic::BoardGameArena, "1_3_2_0");
  EXPECT_EQ(ArenaGameStatic::SfsIdTurn, kMe);
  EXPECT_TRUE(log.contains("ArenaScene"));

  // In order on one connection: only the last three may pass.
  const std::vector<proto::PrivateMessage> sent = {
      message(kStranger, ServerCommand::SEND_ARENA_DATA_START, 1),
      message(kMe, ServerCommand::SEND_ARENA_DATA_DRAG, 2),  // our own move sent back to us
      message(kOpponent, "", 3),
      message(kOpponent, ServerCommand::SEND_ARENA_DATA_FINAL, 4),
      message(kOpponent, "Unknown", 5),
      message(kOpponent, ServerCommand::SEND_ARENA_DATA_START, 6),
      message(kOpponent, ServerCommand::SEND_ARENA_DATA_DRAG, 7),
      message(kOpponent, ServerCommand::SEND_ARENA_DATA_UP, 8),
  };
  for (const auto& m : sent)
    ASSERT_TRUE(peer.send(m));
  ASSERT_TRUE(device.waitFor([&] { return received.size() >= 3; }));
  device.frame(0);
  const std::vector<std::pair<std::string, int>> expected = {
      {ServerCommand::SEND_ARENA_DATA_START, 6},
      {ServerCommand::SEND_ARENA_DATA_DRAG, 7},
      {ServerCommand::SEND_ARENA_DATA_UP, 8},
  };
  EXPECT_EQ(received, expected);
}

TEST_F(ArenaMessageTest, PrivateMessagesGoToTheAddressedUser) {
  Object move;
  move.putInt("hex_grid_x", 3);
  device.client->HandleSendPrivateMessage(ServerCommand::SEND_ARENA_DATA_UP, kOpponent, move);
  std::optional<proto::Message> out;
  ASSERT_TRUE(out = peer.receive());
  auto* send = std::get_if<proto::PrivateMessageSend>(&*out);
  ASSERT_TRUE(send);
  EXPECT_EQ(send->toUserId, kOpponent);
  EXPECT_EQ(send->message, ServerCommand::SEND_ARENA_DATA_UP);
  EXPECT_EQ(send->data.getInt("hex_grid_x"), 3);
}

}  // namespace
}  // namespace qv::e2e
