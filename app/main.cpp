// The game client: parses the command line, opens the window (or the headless back end), the
// platform services and the sound, and runs the frame loop.
#include <cstdio>
#include <string>

#include "engine/app/AppOptions.h"
#include "engine/app/AppRunner.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/sample/SampleScene.h"
#include "game/screens/HomeScene.h"
#include "game/services/InitScene.h"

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
  qv::AppRunner app(options);
  if (!app.init(&error)) {
    std::fprintf(stderr, "quorvent: %s\n", error.c_str());
    return 1;
  }
  qv::Platform platform(options.dataDir);
  // Headless and null runs never open an audio device.
  qv::AudioSystem audio(app.mode() == qv::AppRunner::Mode::Windowed);
  audio.attach(app.engine());

  auto& scenes = app.engine().scenes();
  qv::SampleScene::registerScene(scenes, app.renderer());
  // The game starts in its start scene, which loads from the content server at --url.
  // Before the start scene, so its stand-in home screen is not used.
  HomeScene::Settings home;
  home.renderer = &app.renderer();
  HomeScene::Register(scenes, home);
  InitScene::Settings init;
  init.urlPath = options.url;
  InitScene::Register(scenes, init);
  std::string scene = options.scene.empty() ? std::string("InitScene") : options.scene;
  if (!scenes.hasScene(scene)) {
    std::fprintf(stderr, "quorvent: no scene named \"%s\"\n", scene.c_str());
    return 2;
  }
  scenes.loadScene(scene);
  int rc = app.run();
  audio.detach();
  return rc;
}
