/*
 * Keeps the game's connection to its server: it connects, logs in, routes answers and watches the
 * link with pings. ConnectServer stores the address and opens the connection, OnConnection sends
 * the login, and the LOGIN_OK answer fills UserInfo and starts the ping loop. Network events reach
 * the handlers through update, which must keep running for anything to arrive. A failed
 * connection, a lost one or too many unanswered pings leads to an alert whose button reconnects to
 * the stored address.
 */
#include "game/services/GameServerClient.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/NetClient.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteAtlas.h"
#include "game/effects/ConnectionWeakAnimation.h"
#include "game/services/AnalyticsController.h"
#include "game/services/DataPopUp.h"
#include "game/services/GameContent.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/ServerKey.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameUtilities.h"

namespace {

using KvObject = qv::proto::Object;

// The alert layer, reached through these two so screens without it (tools, tests) still run.
void showAlert(const DataPopUp& data) {
  if (auto* popups = PopUpController::Instance()) {
    popups->ShowAlert(data);
  } else {
    qv::Log::warning("no alert layer for: " + data.Title);
  }
}

void hidePopUp() {
  if (auto* popups = PopUpController::Instance()) popups->HidePopUp();
}

void showLoading() {
  if (auto* scenes = SceneController::Instance()) scenes->ShowLoading();
}

void hideLoading() {
  if (auto* scenes = SceneController::Instance()) scenes->HideLoading();
}

// Drops single quotes from the device texts sent at login: "Ann's phone" becomes "Anns phone".
std::string withoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
  return text;
}

// The device id is the account's credential: the log shows only its start.
std::string shortened(const std::string& deviceId) {
  return deviceId.size() > 8 ? deviceId.substr(0, 8) + "..." : deviceId;
}

}  // namespace

GameServerClient* GameServerClient::Create() {
  qv::GameObject* go = qv::GameObject::create("GameServerClient");
  auto* client = go->addComponent<GameServerClient>();
  auto* indicator = ConnectionWeakAnimation::CreateIndicator(
      &go->transform(), []() -> std::shared_ptr<qv::SpriteAtlas> {
        const qv::AssetLibrary* library = GameContent::LoadContent();
        return library ? library->atlas("GamePlayAtlas") : nullptr;
      });
  client->transformConnectionWeak = indicator->gameObject();
  return client;
}

void GameServerClient::awake() {
  Singleton<GameServerClient>::awake();
  instance = qv::ObjRef<GameServerClient>(this);
}

void GameServerClient::update() {
  if (sfs_) sfs_->processEvents();
  // Clients replaced by InitSmartFox are freed only here, after processEvents has returned,
  // because the replaced client may be the one whose handler asked for the replacement.
  retired_.clear();
}

void GameServerClient::onDestroy() {
  if (sfs_) {
    // The handlers capture this as a plain pointer, so they are removed before disconnecting; an
    // event from the closing connection then cannot reach the component being destroyed.
    sfs_->clearHandlers();
    sfs_->disconnect();
  }
}

DataPopUp GameServerClient::ConnectionPopup(std::function<void()> retry) {
  DataPopUp data;
  data.Title = "Connection lost";
  data.Info = "Please try logging in again!";
  data.ColorText = qv::Color::white();
  data.ButtonText = "Retry login";
  data.Callback = std::move(retry);
  // The alert cannot be dismissed, so retrying is the only way on. It stays up during the attempt,
  // until a LOGIN_OK that follows a retry hides it.
  data.CanClose = false;
  return data;
}

void GameServerClient::ConnectServer(const std::string& ipServer, int portServer,
                                     const std::string& zone, bool getConfig) {
  // Callbacks still waiting for answers from an earlier connection are dropped here; the retry
  // methods leave them in place.
  hashCallBack.clear();
  zoneName = zone;
  getDataConfig = getConfig;
  InitSmartFox();
  qv::Log::info("ipServer " + ipServer);
  qv::Log::info("portServer " + std::to_string(portServer));
  // The port has to be 1 to 65535 to survive the cast to 16 bits: 65536 would become 0. Clearing
  // the address on a bad port also makes later calls of ConnectAgain do nothing.
  if (portServer <= 0 || portServer > 65535) {
    qv::Log::error("bad game server port " + std::to_string(portServer));
    serverDatabase.reset();
    return;
  }
  serverDatabase = ServerDatabase{ipServer, static_cast<std::uint16_t>(portServer), zone};
  ConnectAgain();
}

void GameServerClient::ConnectAgain() {
  if (!sfs_ || !serverDatabase) return;
  sfs_->connect(serverDatabase->host, serverDatabase->port);
}

void GameServerClient::InitSmartFox() {
  if (sfs_) {
    // Handlers are cleared before disconnecting, so that replacing a client on purpose does not
    // run OnConnectionLost and raise its alert.
    sfs_->clearHandlers();
    if (sfs_->isConnected()) sfs_->disconnect();
    // One of its handlers may be running right now: free it after the batch.
    retired_.push_back(std::move(sfs_));
  }
  if (UseWebSocket) qv::Log::info("xai web socket ne");
  sfs_ = std::make_unique<qv::net::NetClient>();
  qv::net::NetClient::Handlers handlers;
  handlers.onConnection = [this](const qv::net::ConnectionEvent& e) { OnConnection(e); };
  handlers.onConnectionLost = [this](const qv::net::ConnectionLostEvent& e) {
    OnConnectionLost(e);
  };
  // Nothing to do here: the profile comes in the LOGIN_OK extension response, and that is what
  // completes the login.
  handlers.onLogin = [](const qv::net::LoginEvent&) {};
  handlers.onExtensionResponse = [this](const qv::net::ExtensionResponseEvent& e) {
    OnExtensionResponse(e);
  };
  handlers.onPrivateMessage = [this](const qv::net::PrivateMessageEvent& e) {
    OnPrivateMessage(e);
  };
  handlers.onServerError = [](const qv::net::ServerErrorEvent& e) {
    qv::Log::warning("game server refused a request: " + e.reason);
  };
  sfs_->setHandlers(std::move(handlers));
}

// Joins the device id and the platform name, so id "abc" on platform "X" logs in as "abc_X". The
// same device therefore has a separate login name on each platform name.
std::string GameServerClient::LoginName(const qv::Platform& platform) {
  return platform.device().deviceId() + "_" + qv::Application::platformName();
}

bool GameServerClient::IsConnected() const {
  return sfs_ && sfs_->isConnected();
}

void GameServerClient::OnConnection(const qv::net::ConnectionEvent& event) {
  const qv::Platform* platform = qv::Platform::current();
  const std::string deviceId = platform ? platform->device().deviceId() : std::string();
  const std::string suffix = "_" + qv::Application::platformName();
  qv::Log::info("deviceUniqueIdentifier " + shortened(deviceId) + suffix);
  qv::Log::info(std::string("status ") + (event.success ? "True" : "False"));
  qv::Log::info("message " + event.errorMessage);
  if (!event.success) {
    AnalyticsController::LogEvent(GameConstant::CONNECTION_SFS_ERROR,
                                  {"connect_fail", event.errorMessage});
    // The alert can outlive this component, so its callback holds an object reference and does
    // nothing once the client is gone.
    showAlert(ConnectionPopup([self = qv::ObjRef<GameServerClient>(this)] {
      if (auto* client = self.get()) client->RetryWithNewClient();
    }));
    return;
  }
  // This also covers a missing platform, which leaves deviceId empty; the platform pointer can be
  // dereferenced below only because of this return.
  if (deviceId.empty()) {
    qv::Log::error("no device identifier: cannot log in");
    return;
  }
  KvObject login;
  login.putString(ServerKey::FacebookId, UserInfo::FacebookID());
  login.putString(ServerKey::GoogleId, UserInfo::GoogleID());
  login.putString(ServerKey::AppleId, UserInfo::AppleId());
  login.putString(ServerKey::DeviceModel, withoutQuotes(platform->device().deviceModel()));
  login.putString(ServerKey::DeviceName, withoutQuotes(platform->device().deviceName()));
  login.putBool(ServerKey::IsGetDataConfig, getDataConfig);
  sfs_->login(LoginName(*platform), "", zoneName, login);
}

void GameServerClient::OnConnectionLost(const qv::net::ConnectionLostEvent& event) {
  qv::Log::error("OnConnectionLost " + event.reason);
  // The weak-connection sign is taken down first, since the alert now reports the loss. Unlike the
  // other two alerts, this one retries with the existing client.
  ShowConnectionWeak(false);
  showAlert(ConnectionPopup([self = qv::ObjRef<GameServerClient>(this)] {
    if (auto* client = self.get()) client->RetryWithSameClient();
  }));
}

void GameServerClient::RetryWithNewClient() {
  showLoading();
  // Tells the LOGIN_OK branch that an alert and the loading screen are up and have to be hidden.
  // It is set before connecting, so the answer cannot come first.
  IsRelogin = true;
  InitSmartFox();
  ConnectAgain();
}

void GameServerClient::RetryWithSameClient() {
  showLoading();
  IsRelogin = true;
  if (!sfs_) InitSmartFox();
  ConnectAgain();
}

// Handles an answer in three steps: the built-in work for its command, then the callback waiting
// under that command, then the one-shot tool callback, which takes whichever answer comes next. A
// callback therefore sees UserInfo, the arena data and the configs already updated.
void GameServerClient::OnExtensionResponse(const qv::net::ExtensionResponseEvent& event) {
  const std::string& cmd = event.cmd;
  const KvObject& response = event.params;

  // Maps each config command to the key of its record list and the parser for it; a further config
  // list needs only a row here.
  static const std::map<std::string, std::pair<std::string, void (*)(const nlohmann::json&)>>
      kConfigs = {
          {ServerCommand::GET_CONFIG_MAP,
           {ServerKey::ListConfigMap, GameUtilities::ParseToConfigMap}},
          {ServerCommand::GET_CONFIG_BOSS,
           {ServerKey::ListConfigBoss, GameUtilities::ParseToConfigBoss}},
          {ServerCommand::GET_CONFIG_SKILL,
           {ServerKey::ListConfigSkill, GameUtilities::ParseToConfigSkill}},
          {ServerCommand::GET_CONFIG_MONSTER,
           {ServerKey::ListConfigMonsters, GameUtilities::ParseToConfigMonster}},
      };

  if (cmd == ServerCommand::LOGIN_OK) {
    UserInfo::ParseUserInfo(response);
    qv::Log::info("profile node " + std::to_string(UserInfo::Node) + " gold " +
                  std::to_string(UserInfo::Gold) + " power " + UserInfo::GetStringPower() +
                  " monsters " +
                  std::to_string(UserInfo::ListMonster ? UserInfo::ListMonster->size() : 0));
    // HandleConnectSuccess and the ping loop belong to a login made while IsReconnect is false.
    // The flag is set below, so later logins only hide the loading screen, and pingStarted_ keeps
    // a second loop from starting.
    if (IsReconnect) {
      hideLoading();
    } else {
      if (HandleConnectSuccess) HandleConnectSuccess();
      if (!pingStarted_) {
        pingStarted_ = true;
        pingRoutine_ = startRoutine(PingLoop(this));
      }
    }
    if (IsRelogin) {
      IsRelogin = false;
      hidePopUp();
      hideLoading();
    }
    // Forgets a ping left unanswered on the old connection. The next PingTick then sees no open
    // ping, sets countHangToDisconnect back to 0 and resumes sending.
    timerPing = 0;
    ShowConnectionWeak(false);
    IsReconnect = true;
  } else if (cmd == ServerCommand::MATCH_ARENA_SUCCESS) {
    // The match data is stored before the scene is loaded, so the arena can read it from its
    // start.
    ArenaGameStatic::OpponentSFSId = response.getInt(ServerKey::SFSId);
    ArenaGameStatic::ArenaListMonster = response.getIntArray(ServerKey::ARENA_LIST_MONSTER);
    ArenaGameStatic::BoardGameArena = response.getString(ServerKey::BOARD_GAME_ARENA);
    ArenaGameStatic::SfsIdTurn = response.getInt(ServerKey::SFS_ID_TURN);
    if (auto* scenes = SceneController::Instance()) {
      scenes->LoadScene("ArenaScene");
    } else {
      (void)qv::SceneManager::current().loadScene("ArenaScene");
    }
  } else if (auto config = kConfigs.find(cmd); config != kConfigs.end()) {
    auto list = response.tryGetObjectArray(config->second.first);
    if (!list) {
      qv::Log::error(cmd + ": no record list under \"" + config->second.first + "\"");
    } else {
      // With exceptions turned off, bad input gives a discarded value instead of a throw, which
      // the next line tests.
      auto json = nlohmann::json::parse(KvObject::arrayToJson(*list), nullptr, false);
      if (json.is_discarded()) {
        qv::Log::error(cmd + ": record list is not JSON");
      } else {
        config->second.second(json);
        // Counts only lists that were handed to a parser; a missing or unreadable list leaves it
        // unchanged, and the same list received twice counts twice.
        CountConfig += 1;
      }
    }
  }

  if (auto waiting = hashCallBack.find(cmd); waiting != hashCallBack.end()) {
    // The entry is moved out and erased before the call, so the callback can send the same command
    // again and its new entry stays in the map.
    Callback callback = std::move(waiting->second);
    hashCallBack.erase(waiting);
    if (callback) callback(response);
  }
  if (HandleToolCallback) {
    Callback tool = std::move(HandleToolCallback);
    HandleToolCallback = nullptr;
    tool(response);
  }
}

// Passes on only the three arena drag commands, and only from the opponent named by the last
// MATCH_ARENA_SUCCESS; other messages are dropped silently.
void GameServerClient::OnPrivateMessage(const qv::net::PrivateMessageEvent& event) {
  if (event.message.empty() || event.senderId != ArenaGameStatic::OpponentSFSId) return;
  if (event.message != ServerCommand::SEND_ARENA_DATA_START &&
      event.message != ServerCommand::SEND_ARENA_DATA_DRAG &&
      event.message != ServerCommand::SEND_ARENA_DATA_UP) {
    return;
  }
  if (ArenaMessageReceiver) ArenaMessageReceiver(event.message, event.data);
}

void GameServerClient::HandleClientRequest(const std::string& cmd, const KvObject& param,
                                           Callback callback) {
  // There is one slot for each command: a second request before the first answer replaces the
  // first callback. It is stored even when there is no connection and nothing is sent.
  hashCallBack[cmd] = std::move(callback);
  if (IsConnected()) sfs_->extensionRequest(cmd, param);
}

void GameServerClient::HandleSendPrivateMessage(const std::string& cmd, std::int32_t recipientId,
                                                const KvObject& param) {
  if (IsConnected()) sfs_->privateMessage(recipientId, cmd, param);
}

void GameServerClient::UpdateUserConfig() {
  HandleClientRequest(ServerCommand::UPDATE_USER_CONFIG,
                      UserInfo::UserConfig ? *UserInfo::UserConfig : KvObject());
}

void GameServerClient::ShowConnectionWeak(bool show) {
  if (transformConnectionWeak) transformConnectionWeak->setActive(show);
}

bool GameServerClient::IsPingRunning() const {
  return isRoutineRunning(pingRoutine_);
}

qv::Routine GameServerClient::PingLoop(GameServerClient* self) {
  // Waits before each tick, so the first ping goes out one interval after login.
  for (;;) {
    co_await qv::WaitForSecondsRealtime(kPingInterval);
    self->PingTick();
  }
}

// Judges the previous ping, then sends the next. timerPing holds the send time of an open ping and
// 0 when none is open, so a value other than 0 here means a whole interval passed without an
// answer. Without a connection no ping is sent, yet timerPing is set, so the next tick counts a
// miss as well.
void GameServerClient::PingTick() {
  if (timerPing != 0) {
    if (IsConnected()) {
      qv::Log::info("timerPing " + std::to_string(timerPing));
      ShowConnectionWeak(true);
    }
    countPing = 0;
    countHangToDisconnect += 1;
  } else {
    countPing += 1;
    countHangToDisconnect = 0;
    if (countPing >= kGoodTicksToHide) {
      ShowConnectionWeak(false);
      countPing = 0;
    }
  }
  // Misses have to be consecutive, as one answered ping sets the count back to 0. At the limit no
  // new ping is sent and timerPing stays set, so later ticks keep counting and raise the alert
  // again until a login clears it.
  if (countHangToDisconnect >= kMissedTicksToDisconnect) {
    showAlert(ConnectionPopup([self = qv::ObjRef<GameServerClient>(this)] {
      if (auto* client = self.get()) client->RetryWithNewClient();
    }));
    return;
  }
  timerPing = qv::Time::realtimeSinceStartup();
  indexPing += 1;
  KvObject param;
  param.putInt(ServerKey::INDEX_PING, indexPing);
  HandleClientRequest(ServerCommand::PING_SERVER, param,
                      [this](const KvObject&) { OnPingAnswer(); });
}

void GameServerClient::OnPingAnswer() {
  // Has to be read before timerPing is cleared: a ping sent at 100.0 and answered at 100.2 took
  // 0.2 seconds.
  const double elapsed = qv::Time::realtimeSinceStartup() - timerPing;
  timerPing = 0;
  if (elapsed < kSlowPingSeconds) {
    // Quick answers work off slow ones one at a time, never below 0: slow, quick, slow gives 1, 0,
    // 1. A single slow answer among quick ones thus does not build up to the warning when the
    // limit is above 1.
    countLag = std::max(0, countLag - 1);
    // PingTick adds to the same count, so a quick answer and the tick after it bring the hiding of
    // the sign two steps closer.
    countPing += 1;
    if (countPing >= kGoodTicksToHide) {
      ShowConnectionWeak(false);
      countPing = 0;
    }
  } else {
    if (IsConnected()) {
      countLag += 1;
      if (countLag >= kSlowAnswersToShow) {
        countLag = 0;
        ShowConnectionWeak(true);
      }
    }
    // A slow answer starts the run of good ones afresh, so the sign stays up until enough of them
    // follow in a row.
    countPing = 0;
  }
}
