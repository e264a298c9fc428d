#include "engine/app/AppRunner.h"

#include <SDL.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfaceLayer.h"

namespace qv {

namespace {

AppRunner* gCurrent = nullptr;
constexpr double kTargetFrameSeconds = 1.0 / 60.0;
constexpr double kPausedFrameSeconds = 0.1;

}  // namespace

AppRunner::AppRunner(AppOptions options)
    : options_(std::move(options)),
      mode_(options_.nullRenderer ? Mode::Null
            : options_.headless   ? Mode::Headless
                                  : Mode::Windowed),
      camera_(options_.width, options_.height),
      pump_(InputQueue::main()) {
  previous_ = gCurrent;
  gCurrent = this;
}

AppRunner::~AppRunner() {
  interface_.reset();
  if (engine_ && renderHook_) engine_->removeFrameHook(renderHook_);
  if (Camera::main() == &camera_) Camera::setMain(nullptr);
  // Scenes (and the textures their sprites hold) go before the renderer that made them.
  engine_.reset();
  renderer_.reset();
  window_.reset();
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (gCurrent == this) gCurrent = previous_;
}

AppRunner* AppRunner::current() {
  return gCurrent;
}

bool AppRunner::init(std::string* error) {
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) sdlStarted_ = true;
  switch (mode_) {
    case Mode::Windowed: {
      window_ = Window::create("Quorvent", options_.width, options_.height, &why);
      if (!window_) break;
      auto r = SdlRenderer::createForWindow(*window_, true, !options_.softwareRenderer, &why);
      if (!r) break;
      sdl_ = r.get();
      renderer_ = std::move(r);
      break;
    }
    case Mode::Headless: {
      auto r = SdlRenderer::createOffscreen(options_.width, options_.height, &why);
      if (!r) break;
      sdl_ = r.get();
      renderer_ = std::move(r);
      break;
    }
    case Mode::Null:
      renderer_ = std::make_unique<NullRenderer>(options_.width, options_.height);
      break;
  }
  if (!renderer_) {
    std::string message = "app: cannot start: " + why;
    Log::error(message);
    if (error) *error = message;
    return false;
  }
  engine_ =
      std::make_unique<Engine>(mode_ == Mode::Windowed ? Clock::Kind::Real : Clock::Kind::Virtual);
  engine_->clock().setFrameTime(kTargetFrameSeconds);
  camera_.setPixelSize(renderer_->outputWidth(), renderer_->outputHeight());
  Camera::setMain(&camera_);
  if (window_)
    pump_.setGeometry(window_->width(), window_->height(), renderer_->outputWidth(),
                      renderer_->outputHeight());
  else
    pump_.setGeometry(options_.width, options_.height, options_.width, options_.height);
  pipeline_.addPass(RenderPipeline::kWorldPass, "world",
                    [this](Renderer& r, const Camera& c) { world_.render(*engine_, r, c); });
  renderHook_ = engine_->addFrameHook(FramePhase::Render, [this] {
    renderer_->beginFrame(clearColor);
    Canvas::setScreenSize(renderer_->outputWidth(), renderer_->outputHeight());
    pipeline_.render(*renderer_, camera_);
  });
  interface_ = std::make_unique<InterfaceLayer>(*engine_, &pipeline_);
  Log::info(std::string("app: ") + renderer_->name() + " renderer, " +
            std::to_string(renderer_->outputWidth()) + "x" +
            std::to_string(renderer_->outputHeight()) + " pixels" +
            (sdl_ && sdl_->vsync() ? ", vsync" : ""));
  lastFrameTicks_ = SDL_GetPerformanceCounter();
  return true;
}

void AppRunner::handleResize() {
  if (!sdl_ || !window_) return;
  sdl_->refreshOutputSize();
  int w = sdl_->outputWidth(), h = sdl_->outputHeight();
  camera_.setPixelSize(w, h);
  pump_.setGeometry(window_->width(), window_->height(), w, h);
  InputEvent e;
  e.type = InputEventType::Resize;
  e.time = double(SDL_GetTicks64()) / 1000.0;
  e.width = w;
  e.height = h;
  InputQueue::main().push(e);
}

void AppRunner::limitFrameRate() {
  // vsync normally holds the loop at the display's rate; this covers drivers that ignore it.
  uint64_t freq = SDL_GetPerformanceFrequency();
  double seconds = frameSeconds();
  if (seconds <= 0) return;
  uint64_t target = lastFrameTicks_ + uint64_t(seconds * double(freq));
  uint64_t now = SDL_GetPerformanceCounter();
  if (now >= target) {
    lastFrameTicks_ = now;  // running late: start afresh rather than hurry to catch up
    return;
  }
  uint32_t ms = uint32_t((target - now) * 1000 / freq);
  if (ms > 1) SDL_Delay(ms - 1);
  while (SDL_GetPerformanceCounter() < target) {
  }
  lastFrameTicks_ = target;
}

double AppRunner::frameSeconds() const {
  // A paused game shows the same picture: a few frames a second serve the network.
  if (engine_ && engine_->paused()) return kPausedFrameSeconds;
  if (Platform* p = Platform::current()) return p->app().targetFrameSeconds();
  return kTargetFrameSeconds;
}

bool AppRunner::runFrame() {
  if (quit_) return false;
  if (options_.frames >= 0 && framesRun_ >= options_.frames) return false;
  if (mode_ == Mode::Windowed) {
    SdlEventPump::Result r = pump_.pump();
    if (r.resized) handleResize();
    if (r.quit) quit_ = true;
    Platform* platform = Platform::current();
    if (platform) {
      // Told here, not only in the frame's input step, since frames stop while unfocused.
      if (r.focus) platform->app().notifyFocus(r.focus > 0);
      if (r.pause) platform->app().notifyPause(r.pause > 0);
      if (!quit_ && !platform->app().shouldRunFrames()) {
        InputQueue::main().clear();
        SDL_Delay(20);
        return true;
      }
    }
  } else if (sdlStarted_) {
    // Nothing to show, but SDL's queue still fills (and a Quit may come from a signal).
    SdlEventPump::Result r = pump_.pump();
    if (r.quit) quit_ = true;
  }
  engine_->runFrame();
  ++framesRun_;
  // Events nobody took in the frame's Input step are not kept for ever.
  InputQueue::main().clear();
  bool last =
      quit_ || engine_->quitRequested() || (options_.frames >= 0 && framesRun_ >= options_.frames);
  if (last && !options_.screenshot.empty()) {
    std::string why;
    if (saveScreenshot(options_.screenshot, &why))
      Log::info("app: screenshot written to " + options_.screenshot);
    else
      screenshotFailed_ = true;
  }
  renderer_->present();
  if (mode_ == Mode::Windowed) limitFrameRate();
  if (engine_->quitRequested()) quit_ = true;
  return !last;
}

int AppRunner::run() {
  while (runFrame()) {
  }
  if (options_.frames == 0 && !options_.screenshot.empty()) {
    // No frame ran: the screenshot is of an empty, cleared frame.
    renderer_->beginFrame(clearColor);
    if (!saveScreenshot(options_.screenshot)) screenshotFailed_ = true;
  }
  Log::info("app: ran " + std::to_string(framesRun_) + " frames");
  // A screenshot that was asked for and not written is a failed run, not a quiet success.
  return screenshotFailed_ ? 1 : 0;
}

bool AppRunner::capture(PixelImage& out, std::string* error) {
  return renderer_->readPixels(out, error);
}

bool AppRunner::saveScreenshot(const std::string& path, std::string* error) {
  // --screenshot out/shot.png works on a fresh checkout too.
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && renderer_->hasPixels()) std::filesystem::create_directories(parent, ec);
  return renderer_->saveScreenshot(path, error);
}

}  // namespace qv
