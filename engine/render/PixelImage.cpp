/*
 * Keeps an image as one vector of RGBA bytes and writes it as PNG through SDL_image. Pixel reads
 * and writes use the same offset formula, and saving wraps those bytes in an SDL surface without
 * copying them.
 */
#include "engine/render/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>

#include "engine/core/Log.h"

namespace qv {

PixelImage::PixelImage(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 4, 0) {
  assert(width >= 0 && height >= 0);
}

PixelImage::Rgba PixelImage::at(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  // In an image 10 pixels wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void PixelImage::set(int x, int y, Rgba value) {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  p[0] = value.r;
  p[1] = value.g;
  p[2] = value.b;
  p[3] = value.a;
}

bool PixelImage::savePng(const std::string& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    std::string message = "screenshot: cannot write " + path + ": " + why;
    Log::error(message);
    if (error) *error = message;
    return false;
  };
  if (empty()) return fail("the image is empty");
  // RGBA32 means R, G, B, A bytes in memory order on any byte order.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                         width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return fail(SDL_GetError());
  int rc = IMG_SavePNG(surface, path.c_str());
  // The surface only borrows pixels_, so freeing it leaves the image intact. It is freed before rc
  // is checked, so a failed write releases it too.
  SDL_FreeSurface(surface);
  if (rc != 0) return fail(IMG_GetError());
  return true;
}

}  // namespace qv
