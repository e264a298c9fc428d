#pragma once

// The generated content and the real server serving it: the content generator runs once per
// test suite into a temporary folder; every test starts the server on it, with the served
// configuration naming the game port that server took, and the client's resource folder set.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/ClientFixture.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/Result.h"
#include "engine/platform/Platform.h"
#include "game/services/GameComponents.h"
#include "game/services/ResourceLoader.h"
#include "game/services/SceneController.h"
#include "game/shared/GameStatic.h"
#include "server/TestServer.h"
#include "tools/content/ContentGenerator.h"

namespace qv::e2e {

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

  // Where the client finds the content server.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  static inline TempFolder* content_ = nullptr;
  static inline Status* status_ = nullptr;
  server::test::TestServer server{
      [](server::ServerSettings& s) { s.contentDir = content_->path.string(); }};
  TempFolder data_;
  Platform platform_{data_.path.string()};
};

}  // namespace qv::e2e
