/*
 * Stands in for a drawing back end by counting draw calls and triangles, and creating textures
 * from a surface's size and name alone. The counters cover one frame, since beginFrame resets them
 * along with the clip.
 */
#include "engine/render/NullRenderer.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace qv {

NullRenderer::NullRenderer(int width, int height) : width_(width), height_(height) {}

NullRenderer::~NullRenderer() {
  releaseTextures();
}

void NullRenderer::setOutputSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void NullRenderer::beginFrame(Color) {
  stats_ = {};
  clip_.reset();
}

std::shared_ptr<Texture> NullRenderer::createTexture(SDL_Surface* surface, const std::string& name,
                                                     std::string* error) {
  if (!surface) {
    std::string message = "texture: no surface for " + name;
    Log::error(message);
    if (error) *error = message;
    return nullptr;
  }
  return track(std::make_shared<Texture>(surface->w, surface->h, nullptr, name));
}

void NullRenderer::drawTriangles(const Texture*, const Vertex*, int vertexCount, const int*,
                                 int indexCount) {
  ++stats_.drawCalls;
  // Indexed draws are counted by their indices, others by their vertices: a quad with 4 vertices
  // and 6 indices adds 2 triangles.
  stats_.triangles += (indexCount > 0 ? indexCount : vertexCount) / 3;
}

// Fails on every call, leaving the output image untouched.
bool NullRenderer::readPixels(PixelImage&, std::string* error) {
  std::string message = "screenshot: the null renderer keeps no pixels (use --headless)";
  Log::error(message);
  if (error) *error = message;
  return false;
}

}  // namespace qv
