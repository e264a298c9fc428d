#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "game/services/GameServerClient.h"
#include "game/services/PopUpAlert.h"
#include "game/services/PopUpController.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameStatic.h"
#include "server/TestServer.h"

namespace qv::e2e {

// One device: its own data folder (so its own device id), an engine on the virtual clock, the
// alert layer and the game server client.

inline std::filesystem::path makeTempFolder(const std::string& prefix);

class Device {
 public:
  // `folder` empty: a new device with its own temporary folder; otherwise the device whose data
  // folder that is (the caller removes it).
  explicit Device(std::filesystem::path folder = {})
      : owned_(folder.empty()),
        folder_(owned_ ? makeFolder() : std::move(folder)),
        platform_(folder_.string()) {
    engine_.makeCurrent();
    popups = PopUpController::Create();
    client = GameServerClient::Create();
    indicator = GameObject::create("ConnectionWeak");
    indicator->setActive(false);
    client->transformConnectionWeak = indicator;
  }
  ~Device() {
    engine_.makeCurrent();
    if (owned_) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }

  Engine& engine() { return engine_; }
  const std::string& deviceId() const { return platform_.device().deviceId(); }

  // One frame advancing the virtual clock (real and game time) by dt.
  void frame(double dt = 0) { engine_.runFrame(dt); }
  void advance(double seconds, double step = 0.25) {
    for (double done = 0; done < seconds - 1e-9; done += step)
      frame(step);
  }
  // Runs frames that do not move the clock until `done` holds, letting the network work in
  // between; false when it never does (the network is real, so the wait is bounded).
  bool waitFor(const std::function<bool()>& done, int maxMillis = 10000) {
    for (int i = 0; i < maxMillis; ++i) {
      frame(0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool loggedIn() const { return client->IsReconnect; }
  bool alertShown() const { return !popups->CanAction(); }
  bool indicatorShown() const { return indicator->activeSelf(); }
  // Presses the alert's button.
  void pressAlertButton() {
    ASSERT_TRUE(popups->PopUpAlert->callBackClose);
    auto callback = popups->PopUpAlert->callBackClose;
    callback();
  }

  PopUpController* popups = nullptr;
  GameServerClient* client = nullptr;
  GameObject* indicator = nullptr;

 private:
  static std::filesystem::path makeFolder() { return makeTempFolder("qv-e2e-device-"); }
  bool owned_;
  std::filesystem::path folder_;
  Platform platform_;
  Engine engine_;
};

inline std::filesystem::path makeTempFolder(const std::string& prefix) {
  std::random_device rd;
  auto path = std::filesystem::temp_directory_path() /
              (prefix + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path);
  return path;
}

// A temporary folder removed at the end of the test.
struct TempFolder {
  std::filesystem::path path = makeTempFolder("qv-e2e-folder-");
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Static game state starts empty in every test.
inline void resetGameState() {
  UserInfo::Node = UserInfo::MySfsId = UserInfo::Level = UserInfo::Gem = UserInfo::Power = 0;
  UserInfo::TimerPower = UserInfo::Gold = UserInfo::Elo = 0;
  UserInfo::ExpStorage = 0;
  UserInfo::UserConfig.reset();
  UserInfo::ListMonster.reset();
  GameStatic::ConfigMap.reset();
  GameStatic::ConfigBoss.reset();
  GameStatic::ConfigMonster.reset();
  GameStatic::ConfigSkill.reset();
  ArenaGameStatic::OpponentSFSId = 0;
}

}  // namespace qv::e2e
