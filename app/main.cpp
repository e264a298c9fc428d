// The game client: parses the command line, opens the window (or the headless back end), the
// platform services and the sound, and runs the frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/AutoPlay.h"
#include "app/EditorAutoPlay.h"
#include "app/GameComponents.h"
#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/app/BackgroundPause.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/sample/SampleScene.h"
#include "game/arena/ArenaScene.h"
#include "game/battle/BattleScene.h"
#include "game/board/BoardTestScene.h"
#include "game/editor/EditorHelper.h"
#include "game/screens/HomeScene.h"
#include "game/services/GameServerClient.h"
#include "game/services/InitScene.h"
#include "game/services/MainGameController.h"
#include "game/services/SceneController.h"

namespace {

// --autoplay: the bot plays from the home screen on. Its pictures and its report
// ("autoplay.txt") go into the folder of --screenshot; without --screenshot only the log has
// the report. Pictures are written at the end of the frame that asked for them, after drawing.
AutoPlay* startAutoPlay(qv::AppRunner& app, std::string& pendingPicture) {
  const std::string& shot = app.options().screenshot;
  AutoPlay::Settings settings;
  if (!shot.empty()) {
    const std::filesystem::path dir = std::filesystem::path(shot).parent_path();
    const std::filesystem::path report = dir / "autoplay.txt";
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    std::ofstream(report, std::ios::trunc).flush();
    settings.report = [report](const std::string& line) {
      std::ofstream(report, std::ios::app) << line << "\n";
    };
    settings.screenshot = [&pendingPicture, dir](const std::string& name) {
      pendingPicture = (dir / name).string();
    };
  }
  settings.onFinished = [&app](bool) { app.engine().quit(); };
  // The run's script starts a second player for the arena and says so.
  if (const char* arena = std::getenv("QV_AUTOPLAY_ARENA"))
    settings.arena = std::string(arena) == "1";
  AutoPlay* bot = AutoPlay::Create(std::move(settings));
  const bool offScreen = app.mode() != qv::AppRunner::Mode::Windowed;
  app.engine().addFrameHook(qv::FramePhase::EndOfFrame, [&app, &pendingPicture, offScreen] {
    if (!pendingPicture.empty()) {
      std::string why;
      if (app.saveScreenshot(pendingPicture, &why))
        qv::Log::info("autoplay: picture " + pendingPicture);
      else
        qv::Log::warning("autoplay: picture " + pendingPicture + " not written: " + why);
      pendingPicture.clear();
    }
    // Off screen the virtual clock outruns the network: give a waiting bot real time.
    AutoPlay* bot = AutoPlay::Instance();
    EditorAutoPlay* editorBot = EditorAutoPlay::Instance();
    if (offScreen &&
        ((bot && bot->WaitingOnNetwork()) || (editorBot && editorBot->WaitingOnNetwork())))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  return bot;
}

// --autoplay --editor: the editor bot instead (opens the node editor, saves a change, pictures
// the form); same report and pictures folder.
EditorAutoPlay* startEditorAutoPlay(qv::AppRunner& app, std::string& pendingPicture) {
  const std::string& shot = app.options().screenshot;
  EditorAutoPlay::Settings settings;
  if (!shot.empty()) {
    const std::filesystem::path dir = std::filesystem::path(shot).parent_path();
    const std::filesystem::path report = dir / "autoplay.txt";
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    std::ofstream(report, std::ios::trunc).flush();
    settings.report = [report](const std::string& line) {
      std::ofstream(report, std::ios::app) << line << "\n";
    };
    settings.screenshot = [&pendingPicture, dir](const std::string& name) {
      pendingPicture = (dir / name).string();
    };
  }
  settings.onFinished = [&app](bool) { app.engine().quit(); };
  EditorAutoPlay* bot = EditorAutoPlay::Create(std::move(settings));
  const bool offScreen = app.mode() != qv::AppRunner::Mode::Windowed;
  app.engine().addFrameHook(qv::FramePhase::EndOfFrame, [&app, &pendingPicture, offScreen] {
    if (!pendingPicture.empty()) {
      std::string why;
      if (app.saveScreenshot(pendingPicture, &why))
        qv::Log::info("autoplay: picture " + pendingPicture);
      else
        qv::Log::warning("autoplay: picture " + pendingPicture + " not written: " + why);
      pendingPicture.clear();
    }
    EditorAutoPlay* bot = EditorAutoPlay::Instance();
    if (offScreen && bot && bot->WaitingOnNetwork())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  return bot;
}

}  // namespace

int main(int argc, char** argv) {
  qv::AppOptions options;
  std::string error;
  if (!qv::AppOptions::parse(argc, argv, options, error)) {
    std::fprintf(stderr, "quorvent: %s\n%s", error.c_str(), qv::AppOptions::usage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", qv::AppOptions::usage().c_str());
    return 0;
  }
  // The folder keeps the device's identifier: without it every start would be a new player.
  const std::filesystem::path dataFolder = qv::DataFolder::resolve(options.dataDir);
  if (std::string why; !qv::DataFolder::prepare(dataFolder, &why)) {
    std::fprintf(stderr, "quorvent: cannot use %s as the data folder: %s%s\n",
                 dataFolder.string().c_str(), why.c_str(),
                 options.dataDir.empty() ? "" : " (--data-dir wants a folder)");
    return 1;
  }
  if (options.loginName) {
    qv::Platform platform(dataFolder.string());
    std::printf("%s\n", GameServerClient::LoginName(platform).c_str());
    return 0;
  }
  qv::AppRunner app(options);
  if (!app.init(&error)) {
    std::fprintf(stderr, "quorvent: %s\n", error.c_str());
    return 1;
  }
  qv::Platform platform(dataFolder.string());
  // Headless and null runs open no audio device unless --audio asks for one (SDL_AUDIODRIVER
  // picks it; "disk" writes the samples to a file).
  qv::AudioSystem audio(app.mode() == qv::AppRunner::Mode::Windowed || options.audio);
  audio.attach(app.engine());
  // Losing the focus, being minimised or sent to the background pauses the game and its sound.
  qv::BackgroundPause backgroundPause(app.engine(), platform.app());

  // Templates and scene descriptions from the content name these components and this art.
  qv::AssetLibrary library;
  GameComponents::SetContent(&library, &app.renderer());
  GameComponents::RegisterGameComponents(qv::ComponentRegistry::global(), library);

  auto& scenes = app.engine().scenes();
  qv::SampleScene::registerScene(scenes, app.renderer());
  // The game starts in its start scene, which loads from the content server at --url.
  // Before the start scene, so its stand-in home screen is not used.
  HomeScene::Settings home;
  home.renderer = &app.renderer();
  HomeScene::Register(scenes, home);
  // A board to link with the mouse against a dummy party (--scene BoardTestScene), with the
  // tile pictures of the built-in resource folder when it is there.
  qv::Renderer* renderer = &app.renderer();
  BoardTestScene::Register(scenes, [renderer]() -> std::shared_ptr<qv::SpriteAtlas> {
    std::string path = qv::ResourceFolder::defaultRoot() + "/Sprites/GamePlayAtlas.atlas.json";
    return qv::SpriteAtlas::loadFile(*renderer, path);
  });
  // The campaign battle opened from the node popup (or --battle N after the login).
  BattleScene::Register(scenes);
  // The arena's scene, opened when the server pushes a match.
  ArenaScene::Register(scenes);
  if (options.battle > 0) {
    const int node = options.battle;
    SceneController::OpenAfterLogin = [node] { return BattleScene::OpenNode(node); };
  }
  InitScene::Settings init;
  init.urlPath = options.url;
  init.showEditor = options.editor;
  init.buildEditor = [] { EditorHelper::Create(); };
  InitScene::Register(scenes, init);
  std::string scene = options.scene.empty() ? std::string("InitScene") : options.scene;
  if (!scenes.hasScene(scene)) {
    std::fprintf(stderr, "quorvent: no scene named \"%s\"\n", scene.c_str());
    return 2;
  }
  scenes.loadScene(scene);
  std::string pendingPicture;
  const bool editorBot = options.autoplay && options.editor;
  AutoPlay* bot = options.autoplay && !editorBot ? startAutoPlay(app, pendingPicture) : nullptr;
  EditorAutoPlay* editorPlay = editorBot ? startEditorAutoPlay(app, pendingPicture) : nullptr;
  const auto runStart = std::chrono::steady_clock::now();
  if (app.mode() != qv::AppRunner::Mode::Windowed) {
    // Off screen the virtual clock runs frames as fast as they come; while start-up waits on the
    // network, give it real time between frames so a bounded run gets through the download.
    auto startingUp = [&] {
      MainGameController* main = MainGameController::Instance();
      if (!main) return false;
      if (options.battle > 0 && main->stage() == MainGameController::Stage::LoggedIn)
        return scenes.activeScene().name() != "CampaignScene";
      return main->IsStartingUp();
    };
    while (startingUp() && app.runFrame())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int rc = app.run();
  if (editorPlay) {
    editorPlay = EditorAutoPlay::Instance();
    if (editorPlay && !editorPlay->Finished()) editorPlay->Fail("the run ended first");
    if (!editorPlay || editorPlay->Failed()) rc = 1;
  }
  if (bot) {
    bot = AutoPlay::Instance();
    if (bot && !bot->Finished()) {
      const bool outOfFrames = options.frames >= 0 && app.framesRun() >= options.frames;
      bot->Fail(outOfFrames ? "the run's " + std::to_string(app.framesRun()) +
                                  " frames (--frames) ran out first"
                            : std::string("the app was closed first"));
    }
    if (!bot || bot->Failed()) rc = 1;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    qv::Log::info("autoplay: the run took " + std::to_string(app.framesRun()) + " frames, " +
                  std::to_string(wall) + " s");
  }
  if (MainGameController* main = MainGameController::Instance()) {
    qv::Log::info(std::string("start-up: ") + MainGameController::StageName(main->stage()) +
                  ", scene " + app.engine().scenes().activeScene().name());
  }
  audio.detach();
  return rc;
}
