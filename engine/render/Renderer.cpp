/*
 * Holds what the back ends share: image loading, simple shapes and a list of live textures.
 * Loading decodes to a surface and hands it to the virtual createTexture; shapes are reduced to
 * vertices and indices for the virtual drawTriangles. The texture list holds weak references, so
 * it never keeps a texture alive, yet lets a back end release them all before its SDL renderer
 * goes.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace qv {

namespace {

std::shared_ptr<Texture> failTexture(const std::string& message, std::string* error) {
  Log::error(message);
  if (error) *error = message;
  return nullptr;
}

}  // namespace

Renderer::~Renderer() = default;

std::shared_ptr<Texture> Renderer::loadTexture(const std::string& path, std::string* error) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return failTexture("texture: cannot load " + path + ": " + IMG_GetError(), error);
  auto texture = createTexture(surface, path, error);
  // The surface is freed whether or not createTexture succeeded, as it stays ours in both cases.
  SDL_FreeSurface(surface);
  return texture;
}

std::shared_ptr<Texture> Renderer::loadTextureMemory(const void* data, size_t size,
                                                     const std::string& name, std::string* error) {
  if (!data || size == 0) return failTexture("texture: " + name + " is empty", error);
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  // The 1 makes SDL_image close rw itself, even when decoding fails, so it must not be closed
  // here.
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) return failTexture("texture: cannot decode " + name + ": " + IMG_GetError(), error);
  auto texture = createTexture(surface, name, error);
  SDL_FreeSurface(surface);
  return texture;
}

void Renderer::drawQuad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4],
                        Color tint) {
  Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {corners[i], tint, uvs[i]};
  // SdlRenderer::drawTriangles compares against exactly this pattern to pick out quads for direct
  // drawing; another order would send them to its batch.
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  drawTriangles(texture, v, 4, kIndices, 6);
}

void Renderer::fillRect(const Rect& r, Color color) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  drawQuad(nullptr, corners, uvs, color);
}

void Renderer::drawLine(Vec2 a, Vec2 b, float width, Color color) {
  Vec2 d = b - a;
  float len = d.length();
  if (len <= 0) return;
  float half = std::max(width, 1.f) * 0.5f;
  // A normal of length half: from (0, 0) to (10, 0) at width 4 it is (0, 2). The early return
  // above keeps len from being zero here.
  Vec2 n{-d.y / len * half, d.x / len * half};
  const Vec2 corners[4] = {a + n, b + n, b - n, a - n};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  drawQuad(nullptr, corners, uvs, color);
}

void Renderer::fillPolygon(const Vec2* points, int count, Color color) {
  if (count < 3) return;
  std::vector<Vertex> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    v[size_t(i)] = {points[i], color, {0, 0}};
  std::vector<int> idx;
  idx.reserve(size_t(count - 2) * 3);
  // A fan around point 0: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  for (int i = 1; i + 1 < count; ++i) {
    idx.push_back(0);
    idx.push_back(i);
    idx.push_back(i + 1);
  }
  drawTriangles(nullptr, v.data(), count, idx.data(), int(idx.size()));
}

bool Renderer::saveScreenshot(const std::string& path, std::string* error) {
  PixelImage image;
  if (!readPixels(image, error)) return false;
  return image.savePng(path, error);
}

std::shared_ptr<Texture> Renderer::track(std::shared_ptr<Texture> texture) {
  // Dropping expired entries on each addition keeps the list from growing with textures long gone.
  std::erase_if(textures_, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
  textures_.push_back(texture);
  return texture;
}

void Renderer::releaseTextures() {
  for (auto& w : textures_) {
    // Whoever still holds the texture keeps a valid object, but one without its SDL side.
    if (auto t = w.lock()) t->release();
  }
  textures_.clear();
}

}  // namespace qv
