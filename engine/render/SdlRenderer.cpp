/*
 * Draws through SDL along two paths that write the same pixels. General triangles gather in a
 * batch that flush hands to SDL; plain quads on a software target go to our own blitter, at once
 * or collected in frame_ until finishCollected. To keep the drawing order, each path is emptied
 * before the other draws, and sdlPending_ notes that SDL may still hold queued commands.
 * Presenting and reading pixels empty both paths first.
 */
#include "engine/render/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SoftwareBlitter.h"
#include "engine/render/Window.h"

namespace qv {

namespace {

template <class T>
T fail(const std::string& message, std::string* error) {
  Log::error(message);
  if (error) *error = message;
  return T{};
}

uint8_t channel(float v) {
  // Clamping first keeps the cast in range, and adding 0.5 rounds: 0.5 becomes 127.5 + 0.5 = 128.
  return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

SdlRenderer::SdlRenderer(Kind kind, SDL_Renderer* renderer, SDL_Surface* surface,
                         SDL_Window* window, bool vsync)
    : kind_(kind), renderer_(renderer), surface_(surface), window_(window), vsync_(vsync) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // A hardware renderer has no SoftwareFrame, which is why retarget, setDrawThreads and
  // finishCollected test frame_ before using it.
  if (kind_ != Kind::Hardware) frame_ = std::make_unique<SoftwareFrame>();
  // This also sets target_ through retarget, which passes the surface to frame_, so frame_ has to
  // exist by now.
  refreshOutputSize();
}

SDL_Surface* SdlRenderer::findTarget() const {
  if (surface_) return surface_;
  if (kind_ != Kind::Software || !window_) return nullptr;
  // SDL's software renderer draws into the window's surface; our blitter can write it too when
  // its pixels are laid out as ours (the alpha byte unused on screen).
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  // A surface that needs locking is refused because the pixels are written without a lock, as in
  // beginFrame's fill.
  if (!s || !s->format || SDL_MUSTLOCK(s)) return nullptr;
  const uint32_t f = s->format->format;
  return f == kFastFormat || f == SDL_PIXELFORMAT_RGB888 ? s : nullptr;
}

void SdlRenderer::retarget() {
  SDL_Surface* t = findTarget();
  // SDL can replace a window's surface when the window is resized, so the pointer is compared
  // again at each frame start and size refresh.
  if (t == target_) return;
  // Quads collected for the old surface would be drawn on a freed one.
  if (frame_) frame_->begin(t, std::nullopt);
  target_ = t;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(Window& window, bool vsync,
                                                          bool allowHardware, std::string* error) {
  SDL_Renderer* r = nullptr;
  Kind kind = Kind::Hardware;
  uint32_t vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (allowHardware)
    r = SDL_CreateRenderer(window.native(), -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
  // Reached when hardware was not allowed or could not be created; only the second case is logged.
  if (!r) {
    if (allowHardware)
      Log::info(std::string("renderer: no hardware renderer (") + SDL_GetError() +
                "), using software");
    kind = Kind::Software;
    r = SDL_CreateRenderer(window.native(), -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r)
    return fail<std::unique_ptr<SdlRenderer>>(
        std::string("renderer: cannot create a renderer: ") + SDL_GetError(), error);
  // Asks SDL what it really granted, since a vsync request may not be honoured and the software
  // fallback never makes one. Zeroing info first makes a failed query read as no vsync.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  bool hasVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(kind, r, nullptr, window.native(), hasVsync));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height,
                                                          std::string* error) {
  using Result = std::unique_ptr<SdlRenderer>;
  if (width <= 0 || height <= 0)
    return fail<Result>(
        "renderer: bad off-screen size " + std::to_string(width) + "x" + std::to_string(height),
        error);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFastFormat);
  if (!surface)
    return fail<Result>(std::string("renderer: cannot make the frame surface: ") + SDL_GetError(),
                        error);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    // The message is built before the surface is freed, so that a later SDL call cannot change the
    // error text.
    std::string why = std::string("renderer: cannot make the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return fail<Result>(why, error);
  }
  return Result(new SdlRenderer(Kind::Offscreen, r, surface, nullptr, false));
}

SdlRenderer::~SdlRenderer() {
  // The order matters: frame_ may hold quads that refer to textures and the surface, textures must
  // go before the SDL renderer that owns them, and the surface goes last because the software
  // renderer draws into it.
  frame_.reset();
  releaseTextures();
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

const char* SdlRenderer::name() const {
  switch (kind_) {
    case Kind::Hardware:
      return "sdl-hardware";
    case Kind::Software:
      return "sdl-software";
    case Kind::Offscreen:
      return "sdl-offscreen";
  }
  return "sdl";
}

bool SdlRenderer::refreshOutputSize() {
  retarget();
  int w = 0, h = 0;
  if (surface_) {
    w = surface_->w;
    h = surface_->h;
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  bool changed = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  return changed;
}

void SdlRenderer::setDirectDrawing(bool enabled) {
  // Quads collected under the old setting are drawn before it changes, so they stay beneath
  // whatever follows.
  finishCollected();
  direct_ = enabled;
}

void SdlRenderer::setCollecting(bool enabled) {
  finishCollected();
  collect_ = enabled;
}

void SdlRenderer::setDrawThreads(int threads) {
  if (!frame_) return;
  finishCollected();
  frame_ = std::make_unique<SoftwareFrame>(threads);
  // A new SoftwareFrame has not been given a surface yet. No clear colour is passed, because a
  // frame may already be under way.
  frame_->begin(target_, std::nullopt);
}

void SdlRenderer::finishCollected() {
  if (frame_ && frame_->pending()) frame_->finish();
}

void SdlRenderer::beginFrame(Color clear) {
  // Geometry still batched from an earlier frame is dropped, not drawn.
  batchVertices_.clear();
  batchIndices_.clear();
  batchTexture_ = nullptr;
  stats_ = {};
  clip_.reset();
  SDL_RenderSetClipRect(renderer_, nullptr);
  retarget();
  if (directDrawing()) {
    // A plain fill of our own surface is several times faster than SDL's clear.
    SDL_RenderFlush(renderer_);
    // SDL has now run its queue, so nothing old can land on top of the fill.
    sdlPending_ = false;
    // Alpha takes the top byte, then red, green and blue: opaque red is 0xFFFF0000.
    uint32_t argb = uint32_t(channel(clear.a)) << 24 | uint32_t(channel(clear.r)) << 16 |
                    uint32_t(channel(clear.g)) << 8 | uint32_t(channel(clear.b));
    if (collecting()) {
      // The clear is drawn with the frame, only where nothing opaque covers it.
      frame_->begin(target_, argb);
      return;
    }
    finishCollected();
    // Rows advance by pitch, in bytes, because a surface row may be longer than its visible
    // pixels.
    auto* row = static_cast<uint8_t*>(target_->pixels);
    for (int y = 0; y < target_->h; ++y, row += target_->pitch) {
      auto* p = reinterpret_cast<uint32_t*>(row);
      std::fill(p, p + target_->w, argb);
    }
    return;
  }
  SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b),
                         channel(clear.a));
  SDL_RenderClear(renderer_);
  sdlPending_ = true;
}

void SdlRenderer::present() {
  // If geometry is batched, the collected quads are older and flush draws them first. The call
  // after it covers a frame that ends in collected quads, where flush returns early.
  flush();
  finishCollected();
  SDL_RenderPresent(renderer_);
}

std::shared_ptr<Texture> SdlRenderer::createTexture(SDL_Surface* surface, const std::string& name,
                                                    std::string* error) {
  using Result = std::shared_ptr<Texture>;
  if (!surface) return fail<Result>("texture: no surface for " + name, error);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) return fail<Result>("texture: cannot create " + name + ": " + SDL_GetError(), error);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Off screen, our own blitter draws from a copy in the target's pixel layout.
  SDL_Surface* pixels = nullptr;
  // If the conversion fails, pixels is null and the texture still works: drawTriangles then sends
  // its quads through the batch.
  if (kind_ != Kind::Hardware) pixels = SDL_ConvertSurfaceFormat(surface, kFastFormat, 0);
  return track(std::make_shared<Texture>(surface->w, surface->h, t, name, pixels));
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
  if (vertexCount <= 0) return;
  // Only the index pattern of Renderer::drawQuad qualifies. Other shapes, textures without a pixel
  // copy and quads that drawDirect turns down fall through to the batch.
  if (directDrawing() && vertexCount == 4 && indexCount == 6 && indices && indices[0] == 0 &&
      indices[1] == 1 && indices[2] == 2 && indices[3] == 0 && indices[4] == 2 && indices[5] == 3 &&
      (!texture || texture->pixels()) && drawDirect(texture, vertices))
    return;
  // One SDL_RenderGeometry call takes a single texture, so a change of texture ends the batch;
  // calls in a row with the same texture share it.
  if (texture != batchTexture_) {
    flush();
    batchTexture_ = texture;
  }
  // The caller's indices count from its own first vertex. With one quad already batched, base is 4
  // and 0, 1, 2, 0, 2, 3 become 4, 5, 6, 4, 6, 7.
  int base = int(batchVertices_.size());
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    batchVertices_.push_back(
        {{v.position.x, v.position.y},
         {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
         {v.uv.x, v.uv.y}});
  }
  if (indices) {
    for (int i = 0; i < indexCount; ++i)
      batchIndices_.push_back(base + indices[i]);
  } else {
    for (int i = 0; i < vertexCount; ++i)
      batchIndices_.push_back(base + i);
  }
  stats_.triangles += (indices ? indexCount : vertexCount) / 3;
}

// On false the caller batches the quad, so the statistics are raised only after it has been
// accepted here; otherwise its triangles would count twice.
bool SdlRenderer::drawDirect(const Texture* texture, const Vertex* vertices) {
  if (texture && !texture->native()) return true;  // released: draws nothing, as below
  // What SDL still holds (the clear, earlier geometry) must land first.
  flush();
  // flush only passes geometry to SDL, which may queue it. SDL_RenderFlush makes SDL write its
  // pixels before the blitter touches the same surface.
  if (sdlPending_) {
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
  }
  SDL_Rect clip{0, 0, width_, height_};
  // Uses the same rounding as setClip, so both paths cut at the same pixel edges.
  if (clip_) clip = pixelClip(*clip_);
  // Never past the surface, should it and the output size ever disagree.
  SDL_Rect surface{0, 0, target_->w, target_->h};
  if (!SDL_IntersectRect(&clip, &surface, &clip)) clip = {0, 0, 0, 0};
  SDL_Surface* texels = texture ? texture->pixels() : nullptr;
  const OpacityMap* opacity = texture ? texture->opacity() : nullptr;
  // A collected quad keeps its texture alive until it is drawn; one that cannot be kept (not
  // made by a back end) is drawn now, over what is collected so far.
  std::shared_ptr<const Texture> keep = texture ? texture->weak_from_this().lock() : nullptr;
  if (collecting() && (keep || !texture)) {
    if (!frame_->add(clip, texels, vertices, opacity, std::move(keep))) return false;
  } else {
    finishCollected();
    if (!SoftwareBlitter::drawQuad(target_, clip, texels, vertices, opacity)) return false;
  }
  ++stats_.directQuads;
  stats_.triangles += 2;
  return true;
}

void SdlRenderer::flush() {
  if (batchIndices_.empty()) return;
  // The collected quads were drawn before this geometry.
  finishCollected();
  SDL_Texture* t = batchTexture_ ? batchTexture_->native() : nullptr;
  // A texture released under us (its renderer replaced) draws nothing rather than garbage.
  if (!batchTexture_ || t) {
    SDL_RenderGeometry(renderer_, t, batchVertices_.data(), int(batchVertices_.size()),
                       batchIndices_.data(), int(batchIndices_.size()));
    ++stats_.drawCalls;
    sdlPending_ = true;
  }
  // The batch is emptied even when its texture was released, so the skipped geometry cannot turn
  // up in a later flush.
  batchVertices_.clear();
  batchIndices_.clear();
}

SDL_Rect SdlRenderer::pixelClip(const Rect& rect) const {
  // Rounds the edges, not the width, so rectangles that share an edge neither overlap nor leave a
  // gap. With x = 0.4 and w = 10.2 the span is 0 to 11, and a neighbour starting at 10.6 begins at
  // 11.
  int x0 = int(std::lround(rect.x)), y0 = int(std::lround(rect.y));
  int x1 = int(std::lround(rect.x + rect.w)), y1 = int(std::lround(rect.y + rect.h));
  x0 = std::clamp(x0, 0, width_);
  x1 = std::clamp(x1, 0, width_);
  y0 = std::clamp(y0, 0, height_);
  y1 = std::clamp(y1, 0, height_);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::setClip(std::optional<Rect> rect) {
  // Batched geometry belongs to the old clip and must reach SDL before it changes. Collected quads
  // can wait, as each was added with its own clip.
  flush();
  clip_ = rect;
  if (!rect) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r = pixelClip(*rect);
  // The 1 x 1 clip at (-2, -2) lies wholly outside the output, so SDL draws nothing through it.
  if (r.w == 0 || r.h == 0) {
    // SDL treats an empty clip as "no clip"; an empty mask must hide everything instead.
    r = {-2, -2, 1, 1};
  }
  SDL_RenderSetClipRect(renderer_, &r);
}

bool SdlRenderer::readPixels(PixelImage& out, std::string* error) {
  flush();
  finishCollected();
  SDL_RenderFlush(renderer_);
  sdlPending_ = false;
  // Reading into a local image leaves out untouched when SDL fails.
  PixelImage image(width_, height_);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.data(), width_ * 4) !=
      0)
    return fail<bool>(std::string("screenshot: cannot read the frame: ") + SDL_GetError(), error);
  out = std::move(image);
  return true;
}

}  // namespace qv
