#pragma once

// The generated content and the real server serving it: the content generator runs once per
// test suite into a temporary folder; every test starts the server on it, with the served
// configuration naming the game port that server took, and the client's resource folder set.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/Result.h"
#include "engine/platform/Platform.h"
#include "game/battle/GameManager.h"
#include "game/battle/GameManagerBot.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/shared/GameStatic.h"
#include "server/TestServer.h"
#include "tools/content/ContentGenerator.h"

namespace qv::e2e {

// The next move of a whole battle: the tutorial's path while the tutorial runs, else the
// longest link on the board.
inline GameManagerBot::Link tutorialOrLongestLink(const GameManager& m) {
  if (m.stepTutorial == 0) return GameManagerBot::LongestLink(m);
  const auto& cells = GameManager::TutorialCells(m.stepTutorial);
  return GameManagerBot::Link(cells.begin(), cells.end());
}

class GeneratedContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = new TempFolder();
    content::ContentOptions options;
    options.out = content_->path.string();
    content::ContentGenerator generator(options);
    status_ = new Status(generator.run());
  }
  static void TearDownTestSuite() {
    delete status_;
    delete content_;
  }

  void SetUp() override {
    ASSERT_TRUE(*status_) << status_->error();
    resetGameState();
    GameStatic::PrefabGameplays.reset();
    ASSERT_TRUE(server.start());
    // The served configuration names the game port this server took.
    const std::filesystem::path config = content_->path / "configs" / "gameconfig";
    std::ifstream in(config);
    auto json = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(json.is_object());
    json["server"]["port"] = server.port();
    std::ofstream(config) << json.dump();
    ResourceLoader::SetFolder(
        std::make_shared<ResourceFolder>((content_->path / "resources").string()));
  }
  void TearDown() override {
    SceneController::OpenAfterLogin = nullptr;
    GameComponents::SetContent(nullptr, nullptr);
    releaseClient();
    GameStatic::PrefabGameplays.reset();
    resetGameState();
  }
  // What the suite's client holds that has to go before the game state is reset.
  virtual void releaseClient() {}

  // One frame of the suite's client, and the game time on its clock.
  virtual void frame() = 0;
  virtual double now() = 0;
  // Frames, with real time between them for the network; false when `done` never holds within
  // the game time given.
  bool runUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = now() + maxSeconds;
    while (now() < end) {
      frame();
      if (done()) return true;
      std::this_thread::sleep_for(networkPause_);
    }
    return false;
  }
  // Until the player may move and the board has stayed quiet for `quietSeconds_`, or the battle
  // has ended.
  bool quiet(GameManager* m) {
    double since = -1;
    return runUntil(
        [&] {
          if (m->isEndGame) return true;
          if (!GameManagerBot::Ready(*m)) {
            since = -1;
            return false;
          }
          if (since < 0) since = now();
          return now() - since >= quietSeconds_;
        },
        60);
  }

  // Where the client finds the content server.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  static inline TempFolder* content_ = nullptr;
  static inline Status* status_ = nullptr;
  // Settings a suite adds to the server's (set before SetUp starts it).
  static inline std::function<void(server::ServerSettings&)> serverTweak;
  server::test::TestServer server{[](server::ServerSettings& s) {
    s.contentDir = content_->path.string();
    if (serverTweak) serverTweak(s);
  }};
  TempFolder data_;
  Platform platform_{data_.path.string()};
  std::chrono::microseconds networkPause_{200};
  double quietSeconds_ = 3.0;
};

}  // namespace qv::e2e
