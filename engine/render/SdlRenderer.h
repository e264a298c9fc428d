#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SoftwareFrame.h"

namespace qv {

class Window;

// The SDL2 back end: on a window (hardware renderer, software when none is available) or off
// screen (software renderer on an RGBA surface: no display needed). Consecutive triangles with the
// same texture and clip go to SDL in one SDL_RenderGeometry call. Off screen and on SDL's
// software renderer in a window, one-colour parallelograms (sprites, tiles, line pieces,
// particles) skip SDL and go to SoftwareBlitter,
// which writes the surface directly and is several times faster than SDL's software geometry.
// They are collected in a SoftwareFrame and drawn when the frame is shown or read (or before SDL
// draws over them), covered layers left out and the rows shared between a few threads.
class SdlRenderer final : public Renderer {
 public:
  enum class Kind { Hardware, Software, Offscreen };

  static std::unique_ptr<SdlRenderer> createForWindow(Window& window, bool vsync,
                                                      bool allowHardware = true,
                                                      std::string* error = nullptr);
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height,
                                                      std::string* error = nullptr);
  ~SdlRenderer() override;

  Kind kind() const { return kind_; }
  bool vsync() const { return vsync_; }
  SDL_Renderer* native() const { return renderer_; }
  // Off screen and in a software window: false sends everything through SDL's own geometry (as
  // the hardware renderer draws). A window whose surface is not 32-bit RGB always does.
  void setDirectDrawing(bool enabled);
  bool directDrawing() const { return direct_ && target_; }
  // False draws every quad the moment it comes, clear and covered layers included, on the
  // calling thread (the pictures are the same; the tests compare the two).
  void setCollecting(bool enabled);
  bool collecting() const { return collect_ && directDrawing(); }
  // Threads that draw a collected frame, the caller's included (0: from the processor count).
  void setDrawThreads(int threads);
  int drawThreads() const { return frame_ ? frame_->threads() : 1; }

  const char* name() const override;
  bool hasPixels() const override { return true; }
  int outputWidth() const override { return width_; }
  int outputHeight() const override { return height_; }
  // Asks SDL for the drawable size again (after a window resize); true when it changed.
  bool refreshOutputSize();

  void beginFrame(Color clear) override;
  void present() override;
  std::shared_ptr<Texture> createTexture(SDL_Surface* surface, const std::string& name,
                                         std::string* error = nullptr) override;
  void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) override;
  void setClip(std::optional<Rect> rect) override;
  bool readPixels(PixelImage& out, std::string* error = nullptr) override;

 private:
  // The off-screen surface's layout, which our own blitter writes.
  static constexpr uint32_t kFastFormat = SDL_PIXELFORMAT_ARGB8888;

  SdlRenderer(Kind kind, SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window,
              bool vsync);
  // The surface our blitter writes: the off-screen one, or a software window's own surface.
  SDL_Surface* findTarget() const;
  // Takes up the current target (a window's surface changes when it is resized).
  void retarget();
  void flush();
  // Draws the collected quads (under anything SDL is about to draw).
  void finishCollected();
  bool drawDirect(const Texture* texture, const Vertex* vertices);
  SDL_Rect pixelClip(const Rect& rect) const;

  Kind kind_;
  SDL_Renderer* renderer_;
  SDL_Surface* surface_;           // the off-screen target, owned; null on a window
  SDL_Window* window_;             // null off screen
  SDL_Surface* target_ = nullptr;  // what SoftwareBlitter draws on; null: SDL draws everything
  bool vsync_;
  bool sdlPending_ = false;  // SDL has queued drawing not yet on the surface
  bool direct_ = true;
  bool collect_ = true;
  std::unique_ptr<SoftwareFrame> frame_;  // off screen only
  int width_ = 0, height_ = 0;

  const Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> batchVertices_;
  std::vector<int> batchIndices_;
};

}  // namespace qv
