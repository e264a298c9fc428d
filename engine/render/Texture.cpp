/*
 * Holds a texture's SDL resources and frees them, either early through release() or on
 * destruction.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include "engine/render/OpacityMap.h"

namespace qv {

Texture::Texture(int width, int height, SDL_Texture* native, std::string name, SDL_Surface* pixels)
    : width_(width), height_(height), native_(native), name_(std::move(name)), pixels_(pixels) {
  if (pixels_) opacity_ = std::make_unique<const OpacityMap>(pixels_);
}

Texture::~Texture() {
  release();
}

void Texture::release() {
  if (native_) SDL_DestroyTexture(native_);
  // Nulling the pointers lets the destructor call this again without freeing twice.
  native_ = nullptr;
  if (pixels_) SDL_FreeSurface(pixels_);
  pixels_ = nullptr;
  opacity_.reset();
}

}  // namespace qv
