#pragma once

#include <memory>
#include <string>

#include "engine/app/AppOptions.h"
#include "engine/app/SdlEventPump.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"

namespace qv {

class InterfaceLayer;
class Window;
class SdlRenderer;

// Runs the client's frame loop in one of three ways:
//   windowed  a resizable, high-DPI aware window; SDL's hardware renderer (software when there is
//             none, or with --software); the real clock; 60 frames a second (vsync, and a frame
//             limiter where vsync does not hold the loop);
//   headless  SDL's software renderer on an off-screen surface and the virtual clock advancing
//             1/60 s per frame: no display, no audio device, every run the same;
//   null      the null back end (no pixels) and the virtual clock, for logic.
// Each frame: pump SDL events into InputQueue::main(), run the engine's frame, whose Render phase
// clears the output and runs the render pipeline (world, then interface), then present. The
// interface (its event system and canvas pass) is wired in. A window that loses focus (or an app
// sent to the background) stops running frames while Platform::current() says so; events are
// still pumped so that it can come back. The game itself pauses in the background through
// BackgroundPause (made by the app with its Platform); a paused engine's frames run at 10 a
// second.
class AppRunner {
 public:
  enum class Mode { Windowed, Headless, Null };

  explicit AppRunner(AppOptions options);
  ~AppRunner();
  AppRunner(const AppRunner&) = delete;
  AppRunner& operator=(const AppRunner&) = delete;

  // Opens the back end. False with a message (logged) when it cannot.
  bool init(std::string* error = nullptr);

  Mode mode() const { return mode_; }
  const AppOptions& options() const { return options_; }
  Engine& engine() { return *engine_; }
  Renderer& renderer() { return *renderer_; }
  Camera& camera() { return camera_; }
  RenderPipeline& pipeline() { return pipeline_; }
  WorldRenderer& world() { return world_; }
  InterfaceLayer& interface() { return *interface_; }
  Window* window() { return window_.get(); }  // null unless windowed
  Color clearColor = Color::black();

  // One frame. False once the app should stop (quit asked, or the frame budget is spent).
  bool runFrame();
  // Frames until quit or --frames, then the --screenshot. Returns the process exit code: 0, or 1
  // when the screenshot asked for could not be written.
  int run();
  int framesRun() const { return framesRun_; }

  // The frame drawn last, as pixels or as a PNG file (the null back end has none and says so).
  bool capture(PixelImage& out, std::string* error = nullptr);
  bool saveScreenshot(const std::string& path, std::string* error = nullptr);

  // The runner of this process, or null.
  static AppRunner* current();

 private:
  void handleResize();
  void limitFrameRate();
  double frameSeconds() const;

  AppOptions options_;
  Mode mode_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  SdlRenderer* sdl_ = nullptr;
  std::unique_ptr<Engine> engine_;
  Camera camera_;
  RenderPipeline pipeline_;
  WorldRenderer world_;
  SdlEventPump pump_;
  std::unique_ptr<InterfaceLayer> interface_;
  int renderHook_ = 0;
  int framesRun_ = 0;
  bool quit_ = false;
  bool screenshotFailed_ = false;
  bool sdlStarted_ = false;
  uint64_t lastFrameTicks_ = 0;
  AppRunner* previous_ = nullptr;
};

}  // namespace qv
