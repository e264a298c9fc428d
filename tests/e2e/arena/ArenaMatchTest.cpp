// A whole arena match: the headless game (its arena manager on the rules core, the generated
// content) against the arena bot (its own copy of the match on the rules core), through the real
// server on loopback, which keeps a third copy. The three boards' hashes agree after every move.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "e2e/ClientFixture.h"
#include "e2e/GeneratedContentServer.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/arena/ArenaGameManager.h"
#include "game/arena/ArenaScene.h"
#include "game/battle/GameManagerBot.h"
#include "game/battle/PlayerController.h"
#include "game/board/HexaController.h"
#include "game/rules/StateHash.h"
#include "game/screens/HomeScene.h"
#include "game/services/GameServerClient.h"
#include "game/services/InitScene.h"
#include "game/services/SceneController.h"
#include "game/services/ServerCommand.h"
#include "game/services/UserInfo.h"
#include "game/shared/ArenaGameStatic.h"
#include "game/shared/GameStatic.h"
#include "tools/sim/ArenaBot.h"

namespace qv::e2e {
namespace {

namespace cmd = proto::cmd;
namespace key = proto::key;

class ArenaMatch : public GeneratedContentTest {
 protected:
  void SetUp() override {
    // Each test may field monsters of its own (their HP decides how long a match lasts).
    const std::filesystem::path monsters = content_->path / "configs" / "monsterconfig";
    {
      std::ifstream in(monsters);
      original_ = std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (auto list = monsterList()) {
      std::ofstream(monsters) << *list;
    } else if (auto tweak = monsterTweak()) {
      auto list = nlohmann::json::parse(original_);
      for (auto& m : list)
        tweak(m);
      std::ofstream(monsters) << list.dump();
    }
    GeneratedContentTest::SetUp();
    if (HasFatalFailure()) return;
    networkPause_ = std::chrono::microseconds(100);
    ArenaGameStatic::Reset();
    AppOptions options;
    options.headless = true;
    options.frames = -1;
    app_ = std::make_unique<AppRunner>(options);
    std::string error;
    ASSERT_TRUE(app_->init(&error)) << error;
    GameComponents::SetContent(&library_, &app_->renderer());
    GameComponents::RegisterGameComponents(ComponentRegistry::global(), library_);
  }
  void TearDown() override {
    GeneratedContentTest::TearDown();
    serverTweak = nullptr;
    ArenaGameStatic::Reset();
    std::ofstream(content_->path / "configs" / "monsterconfig") << original_;
  }
  void releaseClient() override {
    library_ = AssetLibrary();
    app_.reset();
  }
  // The whole monster list instead of the content's (none: the content's, tweaked).
  virtual std::optional<std::string> monsterList() { return std::nullopt; }
  virtual std::function<void(nlohmann::json&)> monsterTweak() {
    // Long enough matches to need more colours: every monster a wall of health.
    return [](nlohmann::json& m) { m["hp"] = 600; };
  }

  void frame() override { app_->runFrame(); }
  double now() override { return app_->engine().clock().time(); }
  std::string sceneName() { return app_->engine().scenes().activeScene().name(); }

  // Start-up into the home screen, then both search: the device's arena manager, settled.
  ArenaGameManager* openMatch() {
    InitScene::Settings settings;
    settings.urlPath = url();
    auto& scenes = app_->engine().scenes();
    InitScene::Register(scenes, settings);
    HomeScene::Register(scenes);
    ArenaScene::Register(scenes);
    scenes.loadScene("InitScene");
    if (!runUntil([&] { return sceneName() == "HomeScene"; }, 120)) return nullptr;
    GameServerClient::Instance()->HandleClientRequest(ServerCommand::SEARCH_ARENA, {});
    sim::ArenaBot::Options o;
    o.port = server.port();
    o.user = "bot_Sim";
    o.messagesPerSecond = 400;
    o.cancelEvery = 3;  // its own two-tile drags, cancelled, now and then
    bot = std::make_unique<sim::ArenaBot>(o);
    bot->onLog = [](const std::string& line) { Log::info("bot: " + line); };
    std::string error;
    EXPECT_TRUE(bot->start(&error)) << error;
    ArenaGameManager* m = nullptr;
    if (!runUntil(
            [&] {
              bot->step(1);
              m = dynamic_cast<ArenaGameManager*>(GameLogicBasic::Instance());
              // (A bot that moves first may end a match of no health before the scene is up.)
              return sceneName() == "ArenaScene" && m && m->Rules() &&
                     bot->phase() != sim::ArenaBot::Phase::Searching &&
                     bot->phase() != sim::ArenaBot::Phase::Failed;
            },
            30))
      return nullptr;
    return m;
  }

  // Frames and the bot's handling until `done`, within `seconds` of game time.
  bool pump(const std::function<bool()>& done, double seconds = 30) {
    return runUntil(
        [&] {
          bot->step(1);
          return done();
        },
        seconds);
  }
  // The device may draw: its turn, the board quiet.
  bool deviceReady(ArenaGameManager* m) {
    return pump(
        [&] { return m->isEndGame || (GameManagerBot::Ready(*m) && m->acceptsLocalPress()); });
  }
  // The device draws `link`: a press, the pointer entering each next cell, the release. The
  // pointer's own travel is held still, so that it adds no cell of its own.
  bool drawLink(ArenaGameManager* m, const GameManagerBot::Link& link) {
    if (link.empty()) return false;
    m->SetPointerWorld(m->gridHexaPosition[size_t(link[0].first)][size_t(link[0].second)]);
    // Two frames a step: the board takes one pointer entry per 0.02 s.
    return GameManagerBot::PlayLink(*m, link, [&] {
      app_->runFrame();
      app_->runFrame();
    });
  }
  // The device's and the bot's copies agree on every move both have played; the server's copy
  // agreed with every hash it was sent.
  void expectSameHashes(ArenaGameManager* m) {
    const auto& mine = m->Rules()->moveHashes();
    const auto& theirs = bot->moves();
    const size_t n = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(rules::StateHash::hex(mine[i]), rules::StateHash::hex(theirs[i].hash))
          << "move " << i + 1;
    const server::ServerApp::Counters c = server.counters();
    EXPECT_EQ(c.arenaHashMismatches, 0u);
    EXPECT_EQ(c.arenaResyncs, 0u);
    EXPECT_EQ(c.arenaLinksRefused, 0u);
  }

  std::unique_ptr<AppRunner> app_;
  AssetLibrary library_;
  std::unique_ptr<sim::ArenaBot> bot;
  std::string original_;
};

// A match of some twenty moves, each played out at the board's own pace on the virtual clock
// (about 15 s of wall time: the network is real).
TEST_F(ArenaMatch, BoardsStayEqualPastTheFirstColoursAndATwoTileDragIsNoMove) {
  Random::seedAll(5);
  ArenaGameManager* m = openMatch();
  ASSERT_NE(m, nullptr);
  std::vector<std::string> sent;
  std::vector<rules::Cell> sentCells;
  std::map<int32_t, std::string> deviceSaid;  // the hash the device sent for each move
  m->onMessageSent = [&](const std::string& text, const proto::Object& data) {
    sent.push_back(text);
    if (data.has(key::kStateHash))
      deviceSaid[data.getInt(key::kMove)] = data.getString(key::kStateHash);
    if (text == ServerCommand::SEND_ARENA_DATA_START) sentCells.clear();
    if (text == ServerCommand::SEND_ARENA_DATA_START || text == ServerCommand::SEND_ARENA_DATA_DRAG)
      sentCells.push_back({data.getInt(key::kHexGridX), data.getInt(key::kHexGridY)});
  };

  bool cancelled = false;
  int deviceMoves = 0;
  while (!m->isEndGame && (m->Rules()->coloursDealt() <= 260 || !cancelled)) {
    ASSERT_TRUE(deviceReady(m)) << "the device's turn never came";
    if (m->isEndGame) break;
    ASSERT_NO_FATAL_FAILURE(expectSameHashes(m));
    const int32_t movesBefore = m->Rules()->moveCount();
    if (!cancelled) {
      // Two tiles released: the others hear start, drag and a cancelled release; no move.
      GameManagerBot::Link two = GameManagerBot::LongestLink(*m);
      two.resize(2);
      ASSERT_TRUE(drawLink(m, two));
      EXPECT_EQ(sent.back(), ServerCommand::SEND_ARENA_DATA_UP);
      pump([] { return false; }, 2);
      EXPECT_EQ(m->Rules()->moveCount(), movesBefore);
      EXPECT_TRUE(ArenaGameStatic::AllowTurn) << "a cancelled drag keeps the turn";
      EXPECT_EQ(bot->moveCount(), movesBefore);
      cancelled = true;
      ASSERT_TRUE(deviceReady(m));
    }
    const GameManagerBot::Link link = GameManagerBot::LongestLink(*m);
    ASSERT_TRUE(drawLink(m, link));
    ++deviceMoves;
    // The cells sent are the cells the link recorded, in order.
    EXPECT_EQ(sentCells, m->LinkPath());
    EXPECT_EQ(sentCells.size(), link.size());
    ASSERT_TRUE(pump([&] { return bot->moveCount() >= movesBefore + 1; }, 5))
        << "the bot never got the device's link: " << bot->failure();
  }
  ASSERT_NO_FATAL_FAILURE(expectSameHashes(m));
  EXPECT_GT(m->Rules()->coloursDealt(), 200) << "the refills went past the match's first colours";
  EXPECT_GT(std::count(sent.begin(), sent.end(), ServerCommand::GET_MORE_TYPE_BOARD), 0);
  EXPECT_EQ(m->BoardMismatches(), 0);
  EXPECT_EQ(m->HashMismatches(), 0);
  EXPECT_EQ(bot->refusedLinks(), 0);
  EXPECT_GT(bot->cancelledDrags(), 0) << "the bot's cancelled drags changed nothing either";
  EXPECT_GE(server.counters().arenaHashesAgreed, size_t(2 * m->Rules()->moveCount() - 2));
  EXPECT_GT(deviceMoves, 5);
  // The device told the hash of every move: its own with the release, the bot's once replayed
  // (but perhaps the bot's last, still on its way).
  EXPECT_GE(deviceSaid.size() + 1, size_t(m->Rules()->moveCount()));
  for (const auto& [move, hash] : deviceSaid)
    EXPECT_EQ(hash, rules::StateHash::hex(bot->moves()[size_t(move - 1)].hash)) << "move " << move;
}

// Seven monsters of seven colours with health for a long match, and a match seed the server
// takes for its next match: both players draw the longest link, so the match is the one the
// server's own referee test plays, whose board finds no link once and is reshuffled. (The team
// may take the seventh monster, which has no figure: its strikes land from the core.)
class ArenaMatchReshuffle : public ArenaMatch {
 protected:
  void SetUp() override {
    serverTweak = [](server::ServerSettings& s) { s.arena.testSeed = 22; };
    ArenaMatch::SetUp();
  }
  std::optional<std::string> monsterList() override {
    return R"([{"id":1,"name":"Sprout","hp":300,"damage":10,"branch":1},
 {"id":2,"name":"Pebble","hp":300,"damage":10,"branch":2},
 {"id":3,"name":"Wisp","hp":300,"damage":10,"branch":3},
 {"id":4,"name":"Spark","hp":300,"damage":10,"branch":4},
 {"id":5,"name":"Glow","hp":300,"damage":10,"branch":5},
 {"id":6,"name":"Cinder","hp":300,"damage":10,"branch":6},
 {"id":7,"name":"Drift","hp":300,"damage":10,"branch":7}])";
  }
};

// The whole match to its end: a reshuffle turn on both boards, the boards equal throughout
// (some ten seconds of wall time: the network is real).
TEST_F(ArenaMatchReshuffle, AReshuffleTurnKeepsTheBoardsEqual) {
  ArenaGameManager* m = openMatch();
  ASSERT_NE(m, nullptr);
  int deviceMoves = 0;
  while (!m->isEndGame) {
    ASSERT_TRUE(deviceReady(m)) << "the device's turn never came";
    if (m->isEndGame) break;
    ASSERT_NO_FATAL_FAILURE(expectSameHashes(m));
    ASSERT_LT(deviceMoves, 200);
    ASSERT_TRUE(drawLink(m, GameManagerBot::LongestLink(*m)));
    ++deviceMoves;
  }
  pump([&] { return bot->phase() == sim::ArenaBot::Phase::Done; }, 10);
  ASSERT_NO_FATAL_FAILURE(expectSameHashes(m));
  int reshuffles = 0;
  for (const sim::ArenaBot::Move& move : bot->moves())
    reshuffles += move.reshuffles;
  EXPECT_GT(reshuffles, 0) << "the seed gives a reshuffle turn";
  // The last move's refill lands after the end.
  ASSERT_TRUE(pump([&] { return !m->isMoving && m->dicPathTween.empty() && !m->BoardBusy(); }, 10));
  EXPECT_EQ(m->BoardMismatches(), 0);
  EXPECT_TRUE(m->snapshot() == m->Rules()->board());
  EXPECT_EQ(m->ReportsSent(), 1);
}

class ArenaMatchToTheEnd : public ArenaMatch {
 protected:
  std::function<void(nlohmann::json&)> monsterTweak() override {
    // No health at all: the first strike leaves both bars at 0.
    return [](nlohmann::json& m) { m["hp"] = 0; };
  }
};

TEST_F(ArenaMatchToTheEnd, BothBarsAtZeroOnOneHitEndTheMatchOnceWithOneReport) {
  Random::seedAll(9);
  ArenaGameManager* m = openMatch();
  ASSERT_NE(m, nullptr);
  int reports = 0;
  m->onMessageSent = [&](const std::string& text, const proto::Object& params) {
    if (text != ServerCommand::UPDATE_AFTER_ARENA_GAME) return;
    ++reports;
    EXPECT_TRUE(params.getBool(key::kPlayerDie));
    EXPECT_TRUE(params.getBool(key::kOpponentDie));
    EXPECT_EQ(params.getIntArray(key::kListMonsters).size(), 5u);
  };
  EXPECT_FALSE(m->isEndGame) << "the health shown at the start ends nothing";
  if (ArenaGameStatic::AllowTurn) {
    ASSERT_TRUE(deviceReady(m));
    ASSERT_TRUE(drawLink(m, GameManagerBot::LongestLink(*m)));
  }
  ASSERT_TRUE(pump([&] { return m->isEndGame; }, 20));
  EXPECT_TRUE(m->Rules()->over());
  EXPECT_EQ(m->Rules()->result().winner, -1);
  EXPECT_EQ(m->PlayerController->Hp, 0);
  EXPECT_EQ(m->OpponentController->Hp, 0);
  // Time for any second strike, bar animation or answer to come: still one report.
  pump([] { return false; }, 4);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(m->ReportsSent(), 1);
  ASSERT_NO_FATAL_FAILURE(expectSameHashes(m));
}

}  // namespace
}  // namespace qv::e2e
