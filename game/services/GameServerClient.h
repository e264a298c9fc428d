#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "engine/net/NetEvent.h"
#include "protocol/Object.h"

namespace qv {
class GameObject;
class Platform;
namespace net {
class NetClient;
}
}  // namespace qv

struct DataPopUp;

// The one connection to the game server for the whole run: login with the device's identity,
// named requests with one waiting callback per command, the configuration and profile answers,
// arena private messages, and the ping that watches the link. Made in the start scene and kept
// across scene changes. Network events are handled in update(), on the main thread.
class GameServerClient : public qv::Singleton<GameServerClient> {
 public:
  using Callback = std::function<void(const qv::proto::Object&)>;

  // Where to connect again after a failure.
  struct ServerDatabase {
    std::string host;
    std::uint16_t port = 0;
    std::string zone;
  };

  // Makes the client on an object named "GameServerClient" at the active scene's root, with
  // its weak-connection indicator (ConnectionWeakAnimation::CreateIndicator, frames from the
  // game-play atlas of the run's content).
  static GameServerClient* Create();

  void ConnectServer(const std::string& ipServer, int portServer, const std::string& zoneName,
                     bool getDataConfig);
  // Sends one command; `callback` (may be empty) replaces any callback waiting under `cmd`.
  // While the connection is closed nothing is sent and the callback stays.
  void HandleClientRequest(const std::string& cmd, const qv::proto::Object& param = {},
                           Callback callback = {});
  void HandleSendPrivateMessage(const std::string& cmd, std::int32_t recipientId,
                                const qv::proto::Object& param);
  // Sends the profile's user configuration, answer ignored.
  void UpdateUserConfig();
  // Asks for more colours of the arena match's sequence ("GetMoreTypeBoard"); `onColours` gets
  // them parsed, in order. A refusal is logged and `onColours` does not run.
  void GetMoreTypeBoard(std::function<void(std::vector<int32_t>)> onColours);

  bool IsConnected() const;
  // The user name this device logs in with: its identifier, "_" and the platform's name.
  static std::string LoginName(const qv::Platform& platform);
  // The library client (replaced on every re-initialisation); null before ConnectServer.
  qv::net::NetClient* client() const { return sfs_.get(); }

  // One ping tick and the handling of a ping answer (the ping routine calls them).
  void PingTick();
  void OnPingAnswer();
  bool IsPingRunning() const;

  // Set by start-up: runs after the first successful login.
  std::function<void()> HandleConnectSuccess;
  // Set by the node editor: runs once on the next answer of any command.
  Callback HandleToolCallback;
  // Where the opponent's arena moves go: (message text, data). Wired to the board manager of the
  // arena; empty: moves are dropped.
  std::function<void(const std::string&, const qv::proto::Object&)> ArenaMessageReceiver;
  // Hands the arena moves that came while no receiver was set (the opponent may move before
  // this device's arena scene has loaded) to the receiver, in order.
  void FlushArenaMessages();

  std::string zoneName;
  std::optional<ServerDatabase> serverDatabase;
  std::map<std::string, Callback> hashCallBack;
  bool getDataConfig = false;
  int CountConfig = 0;
  bool IsReconnect = false;
  bool IsRelogin = false;
  // Real time when the outstanding ping was sent; 0: none outstanding.
  double timerPing = 0;
  int countPing = 0;
  int countLag = 0;
  int countHangToDisconnect = 0;
  int indexPing = 0;
  // The weak-connection indicator (carries a ConnectionWeakAnimation); may be absent.
  qv::ObjRef<qv::GameObject> transformConnectionWeak;
  bool CheckLocal = false;

  // Web builds talk through a web socket; this build has no web-socket transport, so it stays
  // off and every client uses the plain socket.
  static inline bool UseWebSocket = false;

  static constexpr float kPingInterval = 5.0f;
  static constexpr double kSlowPingSeconds = 1.0;
  static constexpr int kGoodTicksToHide = 3;
  static constexpr int kSlowAnswersToShow = 5;
  static constexpr int kMissedTicksToDisconnect = 4;

  // The popup every connection failure shows; `retry` is its button.
  static DataPopUp ConnectionPopup(std::function<void()> retry);
  // The popups of the arena's pushes: the opponent's connection lost (the match waits
  // `graceSeconds` for it), and a match the server ended ("ArenaMatchEnd"; its button goes home).
  static DataPopUp OpponentLeftPopup(int graceSeconds);
  static DataPopUp MatchEndPopup(const qv::proto::Object& end);

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void InitSmartFox();
  void OnConnection(const qv::net::ConnectionEvent& event);
  void OnConnectionLost(const qv::net::ConnectionLostEvent& event);
  void OnExtensionResponse(const qv::net::ExtensionResponseEvent& event);
  void OnPrivateMessage(const qv::net::PrivateMessageEvent& event);
  void ConnectAgain();
  void RetryWithNewClient();
  void RetryWithSameClient();
  void ShowConnectionWeak(bool show);
  void OnArenaPush(const std::string& cmd, const qv::proto::Object& response);
  static qv::Routine PingLoop(GameServerClient* self);

  std::unique_ptr<qv::net::NetClient> sfs_;
  // Clients replaced while one of their own handlers ran; freed after their event batch.
  std::vector<std::unique_ptr<qv::net::NetClient>> retired_;
  qv::RoutineHandle pingRoutine_;
  bool pingStarted_ = false;
  // The opponent-left popup is up (hidden again when the opponent comes back).
  bool opponentLeftShown_ = false;
  // Arena moves of the current match that came before any receiver was set.
  std::vector<std::pair<std::string, qv::proto::Object>> arenaEarly_;
  static constexpr std::size_t kEarlyArenaMessages = 1024;
};
