#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "ClientFixture.h"

#include "engine/analytics/AnalyticsSdk.h"
#include "engine/core/Log.h"
#include "engine/net/NetClient.h"
#include "engine/ui/Text.h"
#include "game/services/AnalyticsController.h"
#include "game/services/GameSettings.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/SoundController.h"

namespace qv::e2e {
namespace {

using proto::Object;
using server::ServerSettings;
using server::test::TestServer;

void login(Device& device, const TestServer& server, bool getDataConfig = false) {
  device.client->ConnectServer("127.0.0.1", server.port(), "Quorvent", getDataConfig);
  ASSERT_TRUE(device.waitFor([&] { return device.loggedIn(); })) << "no LoginOk";
}

Object ping(int index) {
  Object param;
  param.putInt("indexPing", index);
  return param;
}

class GameServerClientTest : public ::testing::Test {
 protected:
  void SetUp() override { resetGameState(); }
};

TEST_F(GameServerClientTest, LoginCreatesProfileAndSecondLoginFindsIt) {
  TestServer server;
  ASSERT_TRUE(server.start());
  TempFolder folder;
  std::string deviceId;
  {
    Device device(folder.path);
    deviceId = device.deviceId();
    int connectSuccess = 0;
    device.client->HandleConnectSuccess = [&] { ++connectSuccess; };
    LogCapture log;
    login(device, server);
    EXPECT_EQ(connectSuccess, 1);
    EXPECT_EQ(UserInfo::Node, 1);
    EXPECT_EQ(UserInfo::Gold, 1000);
    EXPECT_EQ(UserInfo::Power, 100);
    EXPECT_EQ(UserInfo::MySfsId, device.client->client()->myUserId());
    ASSERT_TRUE(UserInfo::ListMonster);
    EXPECT_EQ(UserInfo::ListMonster->size(), 6u);
    ASSERT_TRUE(UserInfo::UserConfig);
    EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 0);
    // The identifier is the account's credential: the log shows only its start.
    EXPECT_TRUE(log.contains("deviceUniqueIdentifier " + deviceId.substr(0, 8)));
    EXPECT_FALSE(log.contains(deviceId));
    EXPECT_TRUE(log.contains("profile node 1 gold 1000"));

    // Mute: the user configuration goes to the server. A ping answered afterwards on the same
    // connection means the change was handled (answers follow commits, in order).
    auto* sound = SoundController::Create();
    sound->ChangeSoundState();
    EXPECT_TRUE(sound->IsMute);
    bool pinged = false;
    device.client->HandleClientRequest(ServerCommand::PING_SERVER, ping(1),
                                       [&](const Object&) { pinged = true; });
    ASSERT_TRUE(device.waitFor([&] { return pinged; }));
  }
  resetGameState();
  {
    // The same device again: the same profile, with the mute choice it sent.
    Device device(folder.path);
    ASSERT_EQ(device.deviceId(), deviceId);
    login(device, server);
    ASSERT_TRUE(UserInfo::UserConfig);
    EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 1);
    auto* sound = SoundController::Create();
    sound->InitSound();
    EXPECT_TRUE(sound->IsMute);
  }
  resetGameState();
  {
    // Another device gets a profile of its own.
    Device other;
    login(other, server);
    ASSERT_TRUE(UserInfo::UserConfig);
    EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 0);
  }
}

// The settings screen's choices travel with the profile beside the mute flag: sent to the
// server, found again at the next login of the same device, absent (the defaults) on another.
TEST_F(GameServerClientTest, SettingsAreKeptWithTheProfileOnTheServer) {
  TestServer server;
  ASSERT_TRUE(server.start());
  TempFolder folder;
  {
    Device device(folder.path);
    login(device, server);
    EXPECT_EQ(GameSettings::MusicVolume(), GameSettings::kMaxVolume);
    EXPECT_TRUE(GameSettings::Hint());
    GameSettings::SetMusicVolume(30);
    GameSettings::SetEffectsVolume(70);
    GameSettings::SetHint(false);
    GameSettings::SetHighContrast(true);
    GameSettings::SetBattleSpeed(2);
    bool pinged = false;
    device.client->HandleClientRequest(ServerCommand::PING_SERVER, ping(1),
                                       [&](const Object&) { pinged = true; });
    ASSERT_TRUE(device.waitFor([&] { return pinged; }));
  }
  resetGameState();
  {
    Device device(folder.path);
    login(device, server);
    EXPECT_EQ(GameSettings::MusicVolume(), 30);
    EXPECT_EQ(GameSettings::EffectsVolume(), 70);
    EXPECT_FALSE(GameSettings::Hint());
    EXPECT_TRUE(GameSettings::HighContrast());
    EXPECT_EQ(GameSettings::BattleSpeed(), 2);
    EXPECT_EQ(UserInfo::UserConfig->getInt("mute", -1), 0) << "the mute flag is kept beside";
  }
  resetGameState();
  {
    Device other;
    login(other, server);
    EXPECT_EQ(GameSettings::MusicVolume(), GameSettings::kMaxVolume);
    EXPECT_EQ(GameSettings::BattleSpeed(), 1);
  }
}

TEST_F(GameServerClientTest, ConfigurationAnswersArriveBeforeTheProfileWhenAskedFor) {
  TestServer server;
  ASSERT_TRUE(server.start());
  for (bool getDataConfig : {true, false}) {
    SCOPED_TRACE(getDataConfig ? "with configuration" : "without configuration");
    resetGameState();
    Device device;
    int countAtLogin = -1;
    bool mapAtLogin = false;
    device.client->HandleConnectSuccess = [&] {
      countAtLogin = device.client->CountConfig;
      mapAtLogin = GameStatic::ConfigMap.has_value();
    };
    login(device, server, getDataConfig);
    if (getDataConfig) {
      EXPECT_EQ(countAtLogin, 4);
      EXPECT_TRUE(mapAtLogin);
      // The records of the server's content (three nodes, two bosses, two monsters, one skill).
      ASSERT_TRUE(GameStatic::ConfigMap && GameStatic::ConfigBoss && GameStatic::ConfigMonster &&
                  GameStatic::ConfigSkill);
      ASSERT_EQ(GameStatic::ConfigMap->size(), 3u);
      EXPECT_EQ(GameStatic::ConfigMap->at(2).PowerCost, 60);
      ASSERT_EQ(GameStatic::ConfigBoss->size(), 2u);
      EXPECT_EQ(GameStatic::ConfigBoss->at(1).Name, "Frost");
      EXPECT_EQ(GameStatic::ConfigMonster->size(), 2u);
      EXPECT_EQ(GameStatic::ConfigSkill->size(), 1u);
    } else {
      EXPECT_EQ(countAtLogin, 0);
      EXPECT_FALSE(GameStatic::ConfigMap);
    }
  }
}

// Answers under one command name go to the one callback waiting under it; the node editor's
// callback takes the next answer of any command.
TEST_F(GameServerClientTest, OneCallbackPerCommandAndTheToolCallback) {
  TestServer server;
  ASSERT_TRUE(server.start());
  Device device;
  login(device, server);
  GameServerClient& client = *device.client;

  // Two requests before the first answer: only the second callback runs, once.
  int first = 0, second = 0;
  std::vector<int> toolAnswers;
  client.HandleClientRequest(ServerCommand::PING_SERVER, ping(1), [&](const Object&) { ++first; });
  client.HandleClientRequest(ServerCommand::PING_SERVER, ping(2), [&](const Object&) {
    ++second;
    // Armed after the first answer: it gets the second, which no callback waits for.
    client.HandleToolCallback = [&](const Object&) { toolAnswers.push_back(second); };
  });
  ASSERT_TRUE(device.waitFor([&] { return !toolAnswers.empty(); }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(toolAnswers, std::vector<int>{1});
  EXPECT_FALSE(client.HandleToolCallback);
  EXPECT_TRUE(client.hashCallBack.empty());

  // A request without a callback removes the one still waiting under its name; the tool
  // callback, set once, runs for one answer only.
  int dropped = 0, toolRuns = 0;
  client.HandleClientRequest(ServerCommand::PING_SERVER, ping(3),
                             [&](const Object&) { ++dropped; });
  client.HandleClientRequest(ServerCommand::PING_SERVER, ping(4));
  client.HandleToolCallback = [&](const Object&) { ++toolRuns; };
  bool marker = false;
  // A third answer, on the same connection, comes after both.
  client.HandleClientRequest(ServerCommand::UPGRADE_USER_MONSTER,
                             Object().putInt("id", 1).putLong("exp_storage", 0).putLong("exp", 0),
                             [&](const Object&) { marker = true; });
  ASSERT_TRUE(device.waitFor([&] { return marker; }));
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(toolRuns, 1);
}

TEST_F(GameServerClientTest, RequestsWhileDisconnectedAreDroppedAndKeepTheirCallback) {
  Device device;
  bool ran = false;
  device.client->HandleClientRequest(ServerCommand::PING_SERVER, ping(1),
                                     [&](const Object&) { ran = true; });
  device.client->HandleSendPrivateMessage(ServerCommand::SEND_ARENA_DATA_UP, 5, Object());
  device.client->UpdateUserConfig();
  EXPECT_FALSE(ran);
  EXPECT_EQ(device.client->hashCallBack.count(ServerCommand::PING_SERVER), 1u);
}

// The ping against a server that answers late (by the test setting): fast-forwarding the
// engine's clock past a tick before the late answer arrives makes that tick find it outstanding.
class PingTest : public GameServerClientTest {
 protected:
  // Long enough that fast-forwarding past a tick (a few milliseconds) always beats the answer.
  static constexpr int kDelayMs = 700;
  void SetUp() override {
    GameServerClientTest::SetUp();
    ASSERT_TRUE(server.start());
    login(device, server);
    ASSERT_TRUE(device.client->IsPingRunning());
  }
  bool answered() { return device.client->timerPing == 0; }
  // From one tick to the next, waiting for the answer `late` seconds after the tick.
  void goodCycle(double late = 0) {
    device.advance(late);
    ASSERT_TRUE(device.waitFor([&] { return answered(); }));
    device.advance(GameServerClient::kPingInterval - late);
  }

  TestServer server{[](ServerSettings& s) { s.pingDelayMs = kDelayMs; }};
  Device device;
};

TEST_F(PingTest, FastAnswersNeverShowTheIndicator) {
  device.advance(GameServerClient::kPingInterval);  // first tick: ping 1
  for (int i = 0; i < 4; ++i) {
    goodCycle();
    EXPECT_FALSE(device.indicatorShown()) << "cycle " << i;
  }
  EXPECT_EQ(device.client->indexPing, 5);
  EXPECT_EQ(device.client->countHangToDisconnect, 0);
}

TEST_F(PingTest, OneMissedTickShowsTheIndicatorAndThreeGoodOnesHideIt) {
  device.advance(GameServerClient::kPingInterval);  // ping 1 sent
  EXPECT_NE(device.client->timerPing, 0);
  device.advance(GameServerClient::kPingInterval);  // still unanswered: missed
  EXPECT_TRUE(device.indicatorShown());
  EXPECT_EQ(device.client->countHangToDisconnect, 1);
  // Good: the answer (1), the next tick (2), its answer (3).
  ASSERT_TRUE(device.waitFor([&] { return answered(); }));
  EXPECT_TRUE(device.indicatorShown());
  device.advance(GameServerClient::kPingInterval);
  EXPECT_TRUE(device.indicatorShown());
  EXPECT_EQ(device.client->countHangToDisconnect, 0);
  ASSERT_TRUE(device.waitFor([&] { return answered(); }));
  EXPECT_FALSE(device.indicatorShown());
}

TEST_F(PingTest, FiveSlowAnswersShowTheIndicatorAndFastOnesWorkItOff) {
  device.advance(GameServerClient::kPingInterval);
  for (int i = 0; i < 4; ++i)
    goodCycle(1.5);
  EXPECT_EQ(device.client->countLag, 4);
  EXPECT_FALSE(device.indicatorShown());
  // A fast answer takes one slow one off, so two more slow ones are needed.
  goodCycle();
  EXPECT_EQ(device.client->countLag, 3);
  goodCycle(1.5);
  EXPECT_FALSE(device.indicatorShown());
  device.advance(1.5);
  ASSERT_TRUE(device.waitFor([&] { return answered(); }));
  EXPECT_TRUE(device.indicatorShown());
  EXPECT_EQ(device.client->countLag, 0);
}

TEST_F(GameServerClientTest, FourUnansweredTicksShowTheDisconnectPopupAndRetryLogsInAgain) {
  TestServer server([](ServerSettings& s) { s.pingSilent = true; });
  ASSERT_TRUE(server.start());
  Device device;
  int connectSuccess = 0;
  device.client->HandleConnectSuccess = [&] { ++connectSuccess; };
  login(device, server);
  device.advance(GameServerClient::kPingInterval);  // ping 1
  for (int missed = 1; missed <= 3; ++missed) {
    device.advance(GameServerClient::kPingInterval);
    EXPECT_TRUE(device.indicatorShown());
    EXPECT_FALSE(device.alertShown()) << "after " << missed << " missed ticks";
  }
  const int sent = device.client->indexPing;
  device.advance(GameServerClient::kPingInterval);
  EXPECT_TRUE(device.alertShown());
  EXPECT_EQ(device.client->indexPing, sent) << "no ping is sent with the popup";
  EXPECT_EQ(device.popups->PopUpAlert->textTitle->text(), "Connection lost");
  EXPECT_EQ(device.popups->PopUpAlert->textInfo->text(), "Please try logging in again!");
  EXPECT_EQ(device.popups->PopUpAlert->textButton->text(), "Retry login");
  EXPECT_FALSE(device.popups->PopUpAlert->canClose);

  // Retry: a new library client logs in again; the popup goes, the home screen is not reopened.
  auto* scenes = SceneController::Create();
  scenes->HideLoading();
  net::NetClient* before = device.client->client();
  device.pressAlertButton();
  EXPECT_TRUE(device.client->IsRelogin);
  EXPECT_TRUE(scenes->LoadingScreen()->activeSelf());
  EXPECT_NE(device.client->client(), before);
  ASSERT_TRUE(device.waitFor([&] { return !device.client->IsRelogin; }));
  EXPECT_FALSE(device.alertShown());
  EXPECT_FALSE(scenes->LoadingScreen()->activeSelf());
  EXPECT_FALSE(device.indicatorShown());
  EXPECT_EQ(device.client->timerPing, 0);
  EXPECT_EQ(connectSuccess, 1);
}

TEST_F(GameServerClientTest, ConnectionLostShowsThePopupAndRetryReconnectsTheSameClient) {
  std::uint16_t fixedPort = 0;
  TestServer server([&](ServerSettings& s) { s.port = fixedPort; });
  ASSERT_TRUE(server.start());
  fixedPort = server.port();
  Device device;
  int connectSuccess = 0;
  device.client->HandleConnectSuccess = [&] { ++connectSuccess; };
  login(device, server);
  device.indicator->setActive(true);

  LogCapture log;
  server.stop();
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  EXPECT_TRUE(log.contains("OnConnectionLost "));
  EXPECT_GE(log.count(LogLevel::Error), 1);
  EXPECT_FALSE(device.indicatorShown());
  EXPECT_FALSE(device.client->IsConnected());

  ASSERT_TRUE(server.start());
  ASSERT_EQ(server.port(), fixedPort);
  auto* scenes = SceneController::Create();
  scenes->HideLoading();
  net::NetClient* before = device.client->client();
  device.pressAlertButton();
  EXPECT_EQ(device.client->client(), before);
  EXPECT_TRUE(scenes->LoadingScreen()->activeSelf());
  ASSERT_TRUE(device.waitFor([&] { return !device.client->IsRelogin; }));
  EXPECT_FALSE(device.alertShown());
  EXPECT_FALSE(scenes->LoadingScreen()->activeSelf());
  EXPECT_TRUE(device.client->IsConnected());
  EXPECT_EQ(connectSuccess, 1);
  EXPECT_EQ(UserInfo::Gold, 1000);
  // Still one ping routine: one ping per tick.
  const int sent = device.client->indexPing;
  device.advance(GameServerClient::kPingInterval);
  EXPECT_EQ(device.client->indexPing, sent + 1);
}

TEST_F(GameServerClientTest, FailedConnectionShowsThePopupWithTheAnalyticsEvent) {
  // A port nothing listens on: take a free one from a server, then stop it.
  std::uint16_t port = 0;
  {
    TestServer server;
    ASSERT_TRUE(server.start());
    port = server.port();
  }
  Device device;
  TempFolder events;
  AnalyticsController::Shutdown();
  auto sdk = std::make_shared<AnalyticsSdk>(events.path);
  AnalyticsController::SetSdk(sdk);
  AnalyticsController::Create();
  sdk->waitForStartup();
  ASSERT_TRUE(AnalyticsController::isComplete);

  LogCapture log;
  device.client->ConnectServer("127.0.0.1", port, "Quorvent", false);
  ASSERT_TRUE(device.waitFor([&] { return device.alertShown(); }));
  EXPECT_TRUE(log.contains("status False"));
  EXPECT_FALSE(device.loggedIn());
  EXPECT_FALSE(device.popups->PopUpAlert->canClose);

  std::ifstream in(sdk->filePath());
  std::string line, found;
  while (std::getline(in, line)) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_object() && json.value("event", "") == "connection_sfs_error") found = line;
  }
  EXPECT_NE(found, "") << "no connection_sfs_error event";
  EXPECT_NE(found.find("connect_fail"), std::string::npos);
  AnalyticsController::Shutdown();
}

}  // namespace
}  // namespace qv::e2e
