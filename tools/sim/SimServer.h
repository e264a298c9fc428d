#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ObjRef.h"

namespace qv {
class Platform;
namespace proto {
class Object;
}
}  // namespace qv
class GameServerClient;

// Where the simulator plays online.
struct SimServerOptions {
  std::string host;
  uint16_t port = 0;
  std::string user;  // the account; the same name is the same profile on the server
  std::string zone = "Quorvent";
  double timeoutSeconds = 10;  // real seconds to wait for the login and for every answer
};

// One battle's session with a real game server through the game's own client: logs in as the
// user (a device whose identifier is made from the user name), then waits, between frames, for
// the answer to every command the battle sends. The waits pump the network only and run no
// frame, so a battle's timeline is the same online and offline.
class SimServer {
 public:
  explicit SimServer(SimServerOptions options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Makes the client in the current scene, connects and logs in, asking for the configuration
  // records (they replace the content's, as in the game). False with a message on failure.
  bool Login(std::string* error);
  const nlohmann::json& LoginAnswer() const { return loginAnswer_; }

  // The battle sent `cmd`; `onAnswer` gets the server's answer when it comes.
  void Sent(const std::string& cmd, std::function<void(const nlohmann::json&)> onAnswer);
  bool Pending() const;
  // Waits until every command sent has its answer; false with a message on a time-out or a lost
  // connection.
  bool WaitAnswers(std::string* error);

  // "HOST:PORT" -> host and port; false with a message.
  static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port,
                           std::string* error);
  // The device identifier (32 hex digits) that stands for a user name.
  static std::string DeviceIdFor(const std::string& user);

 private:
  struct Waiting {
    std::string cmd;
    std::function<void(const nlohmann::json&)> onAnswer;
  };
  void onResponse(const qv::proto::Object& response);
  void arm();
  bool pump(const std::function<bool()>& done, const std::string& what, std::string* error);
  std::string address() const;

  SimServerOptions options_;
  std::filesystem::path folder_;
  std::unique_ptr<qv::Platform> platform_;
  // The client lives in the battle's scene and may go before this session.
  qv::ObjRef<GameServerClient> client_;
  std::vector<Waiting> waiting_;
  nlohmann::json loginAnswer_;
  // Filled by a log sink, which any thread may call (the network thread logs too).
  mutable std::mutex logMutex_;
  std::vector<std::string> serverErrors_;
  std::vector<std::string> alerts_;
  int logSink_ = -1;
};
