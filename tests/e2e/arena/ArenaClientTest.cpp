// The game's client in the arena against the real server on loopback; the opponent is a
// protocol client of the test (the arena's state is one per process, so one device plays).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ClientFixture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/net/NetClient.h"
#include "engine/ui/Text.h"
#include "game/arena/ArenaScene.h"
#include "game/board/GameLogicBasic.h"
#include "game/services/ServerCommand.h"
#include "server/ArenaFixture.h"

namespace qv::e2e {
namespace {

using proto::Object;
using server::test::ArenaPlayer;
namespace cmd = proto::cmd;
namespace key = proto::key;
namespace reason = proto::reason;

// A board manager that only notes the opponent's steps it is handed.
class RecordingBoard : public GameLogicBasic {
 public:
  std::vector<std::pair<std::string, std::string>> steps;
  void OnReceiveDataStart(const proto::Object& data) override {
    steps.emplace_back("start", data.toJson());
  }
  void OnReceiveDataDrag(const proto::Object& data) override {
    steps.emplace_back("drag", data.toJson());
  }
  void OnReceiveDataUp(const proto::Object& data) override {
    steps.emplace_back("up", data.toJson());
  }
};

class ArenaClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    ArenaGameStatic::Reset();
    server.files().write("configs/monsterconfig", server::test::kArenaMonsters);
    ASSERT_TRUE(server.start());
    ArenaScene::Register(device.engine().scenes());
    // The weak-connection indicator belongs to the long-lived objects, as in the start scene:
    // the arena's scene loads replace everything else.
    device.engine().scenes().dontDestroyOnLoad(device.indicator);
    device.client->ConnectServer("127.0.0.1", server.port(), "Quorvent", false);
    ASSERT_TRUE(device.waitFor([&] { return device.loggedIn(); })) << "no LoginOk";
    opponent = joined("opponent");
  }
  void TearDown() override { ArenaGameStatic::Reset(); }

  std::unique_ptr<ArenaPlayer> joined(const std::string& name) {
    auto p = std::make_unique<ArenaPlayer>();
    p->name = name + "_Android";
    EXPECT_TRUE(p->login(server.port()));
    return p;
  }

  // The device and the opponent paired; the opponent's push.
  Object pair() {
    device.client->HandleClientRequest(ServerCommand::SEARCH_ARENA, Object());
    auto answer = opponent->client.request(cmd::kSearchArena, Object());
    EXPECT_TRUE(answer);
    auto push = opponent->push(cmd::kMatchArena);
    EXPECT_TRUE(push);
    EXPECT_TRUE(device.waitFor([&] { return ArenaGameStatic::OpponentSFSId == opponent->sfsId; }));
    EXPECT_TRUE(device.waitFor(
        [&] { return device.engine().scenes().activeScene().name() == "ArenaScene"; }));
    return push.value_or(Object());
  }
  bool deviceMovesFirst() const { return ArenaGameStatic::SfsIdTurn == UserInfo::MySfsId; }
  // The device plays a step to the opponent, as its board's send hooks do.
  void deviceStep(const std::string& text, Object data) {
    device.client->HandleSendPrivateMessage(text, ArenaGameStatic::OpponentSFSId, data);
  }
  static Object cell(int x, int y) {
    Object o;
    o.putInt(key::kHexGridX, x).putInt(key::kHexGridY, y);
    return o;
  }
  static Object up(bool eaten) {
    Object o;
    o.putBool(key::kBoolActionHex, eaten);
    return o;
  }
  // The device's first turn played (a link eaten), so that the opponent moves next.
  void passTurnToOpponent() {
    if (!deviceMovesFirst()) return;
    deviceStep(ServerCommand::SEND_ARENA_DATA_START, cell(0, 0));
    deviceStep(ServerCommand::SEND_ARENA_DATA_UP, up(true));
    ASSERT_TRUE(opponent->privateMessage());
    ASSERT_TRUE(opponent->privateMessage());
  }
  std::string alertTitle() const { return device.popups->PopUpAlert->textTitle->text(); }

  // The opponent's steps here are drawn by hand, not links of the real board: the server's own
  // copy of the match (which refuses such links) is off.
  server::test::TestServer server{[](server::ServerSettings& s) {
    s.arena.tickMs = 10;
    s.arena.referee = false;
  }};
  Device device;
  std::unique_ptr<ArenaPlayer> opponent;
};

TEST_F(ArenaClientTest, TheMatchIsStoredTheSceneOpensAndTheOpponentsStepsReachTheBoard) {
  const Object push = pair();
  EXPECT_EQ(ArenaGameStatic::ArenaListMonster, push.getIntArray(key::kArenaListMonster));
  EXPECT_EQ(ArenaGameStatic::ArenaListMonster.size(), 5u);
  EXPECT_EQ(ArenaGameStatic::BoardGameArena, push.getString(key::kBoardGameArena));
  EXPECT_EQ(ArenaGameStatic::SfsIdTurn, push.getInt(key::kSfsIdTurn));
  EXPECT_EQ(ArenaGameStatic::MatchSeed, push.getLong(key::kMatchSeed));
  EXPECT_FALSE(ArenaGameStatic::IsResume);
  EXPECT_EQ(ArenaGameStatic::ParseListType(ArenaGameStatic::BoardGameArena).size(), 200u);

  // The steps go to the live board manager: here one that only notes them, in place of the
  // scene's arena manager.
  if (GameLogicBasic* arena = GameLogicBasic::Instance()) destroy(arena->gameObject());
  device.frame(0);
  auto* board = GameObject::create("Board")->addComponent<RecordingBoard>();
  passTurnToOpponent();
  ASSERT_TRUE(opponent->press(UserInfo::MySfsId, 2, 3));
  ASSERT_TRUE(opponent->press(UserInfo::MySfsId, 2, 4, cmd::kSendArenaDataDrag));
  ASSERT_TRUE(opponent->release(UserInfo::MySfsId, false));
  ASSERT_TRUE(device.waitFor([&] { return board->steps.size() >= 3; }));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"start", R"({"hex_grid_x":2,"hex_grid_y":3})"},
      {"drag", R"({"hex_grid_x":2,"hex_grid_y":4})"},
      {"up", R"({"bool_action_hex":false})"}};
  EXPECT_EQ(board->steps, expected);
}

TEST_F(ArenaClientTest, MoreColoursContinueTheSequenceTheOpponentSees) {
  pair();
  std::vector<int32_t> mine = ArenaGameStatic::ParseListType(ArenaGameStatic::BoardGameArena);
  int answers = 0;
  for (int i = 0; i < 2; ++i) {
    device.client->GetMoreTypeBoard([&](std::vector<int32_t> colours) {
      mine.insert(mine.end(), colours.begin(), colours.end());
      ++answers;
    });
    ASSERT_TRUE(device.waitFor([&] { return answers == i + 1; }));
  }
  std::string theirs = ArenaGameStatic::BoardGameArena;
  for (int i = 0; i < 2; ++i) {
    auto more = opponent->client.request(cmd::kGetMoreTypeBoard, Object());
    ASSERT_TRUE(more);
    theirs += "_" + more->getString(key::kBoardGameArena);
  }
  EXPECT_EQ(mine, ArenaGameStatic::ParseListType(theirs));
  EXPECT_EQ(mine.size(), 600u);
}

TEST_F(ArenaClientTest, TheOpponentsLostConnectionAndReturnAreShownAndTheForfeitPaysThePlayer) {
  const Object push = pair();
  opponent->client.close();
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  EXPECT_EQ(alertTitle(), "Opponent disconnected");
  EXPECT_NE(device.popups->PopUpAlert->textInfo->text().find("30 s"), std::string::npos);
  EXPECT_TRUE(ArenaGameStatic::OpponentAway);

  // Back on a new connection: the popup goes, its moves now come from its new id.
  opponent = joined("opponent");
  ASSERT_TRUE(opponent->push(cmd::kMatchArena));
  ASSERT_TRUE(device.waitFor([&] { return !device.alertShown(); }));
  EXPECT_EQ(ArenaGameStatic::OpponentSFSId, opponent->sfsId);
  EXPECT_FALSE(ArenaGameStatic::OpponentAway);

  // Gone for good: past the grace period the player wins, and sees it.
  opponent->client.close();
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  server.advance(30);
  ASSERT_TRUE(device.waitFor([&] { return alertTitle() == "You win!"; }));
  const int32_t first = push.getIntArray(key::kArenaListMonster)[0];
  ASSERT_TRUE(UserInfo::ListMonster);
  EXPECT_EQ(UserInfo::ListMonster->at(first)->GetExp(), 60) << "the server's gain is shown";
  EXPECT_EQ(ArenaGameStatic::OpponentSFSId, 0);
  LogCapture log;
  device.pressAlertButton();
  EXPECT_FALSE(device.alertShown());
  device.frame(0);
  EXPECT_TRUE(log.contains("HomeScene")) << "the button goes home";
}

TEST_F(ArenaClientTest, AfterItsOwnReconnectTheDeviceGetsTheMatchBackWithTheStepsSoFar) {
  pair();
  const bool first = deviceMovesFirst();
  if (first) {
    deviceStep(ServerCommand::SEND_ARENA_DATA_START, cell(1, 1));
    deviceStep(ServerCommand::SEND_ARENA_DATA_UP, up(true));
  } else {
    ASSERT_TRUE(opponent->press(UserInfo::MySfsId, 1, 1));
    ASSERT_TRUE(opponent->release(UserInfo::MySfsId, true));
  }
  if (first) {
    ASSERT_TRUE(opponent->privateMessage());
    ASSERT_TRUE(opponent->privateMessage());
  } else {
    // The device's arena manager replays the opponent's steps (it logs the press).
    LogCapture log;
    ASSERT_TRUE(device.waitFor([&] { return log.contains("hexaStart"); }));
  }
  const std::int32_t before = UserInfo::MySfsId;
  device.client->client()->disconnect();
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  ASSERT_TRUE(opponent->push(cmd::kArenaOpponentLeft));
  ArenaGameStatic::Reset();  // as a restarted app would have nothing
  device.pressAlertButton();
  ASSERT_TRUE(device.waitFor([] { return ArenaGameStatic::IsResume; }));
  EXPECT_NE(UserInfo::MySfsId, before);
  EXPECT_EQ(ArenaGameStatic::OpponentSFSId, opponent->sfsId);
  ASSERT_EQ(ArenaGameStatic::ResumeSteps.size(), 2u);
  EXPECT_EQ(ArenaGameStatic::ResumeSteps[0].getString(key::kType),
            ServerCommand::SEND_ARENA_DATA_START);
  EXPECT_EQ(ArenaGameStatic::ResumeSteps[0].getBool(key::kMine), first);
  EXPECT_EQ(ArenaGameStatic::ResumeSteps[1].getBool(key::kBoolActionHex), true);
  // Whose turn it was first, in today's ids.
  EXPECT_EQ(ArenaGameStatic::SfsIdTurn, first ? UserInfo::MySfsId : opponent->sfsId);
  auto back = opponent->push(cmd::kArenaOpponentBack);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getInt(key::kSfsId), UserInfo::MySfsId);
}

}  // namespace
}  // namespace qv::e2e
