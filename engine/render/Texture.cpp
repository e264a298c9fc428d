#include "engine/render/Texture.h"

#include <SDL.h>

namespace qv {

Texture::Texture(int width, int height, SDL_Texture* native, std::string name)
    : width_(width), height_(height), native_(native), name_(std::move(name)) {}

Texture::~Texture() {
  release();
}

void Texture::release() {
  if (native_) SDL_DestroyTexture(native_);
  native_ = nullptr;
}

}  // namespace qv
