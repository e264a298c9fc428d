#pragma once

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;

namespace qv {

class OpacityMap;

// A picture on the renderer that made it. The null renderer's textures have a size and no
// pixels (native() is null). A texture that outlives its renderer turns into such a texture.
// Made with std::make_shared by the back ends (the off-screen one keeps a texture alive until the
// quads that read it are drawn).
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  // pixels: a CPU copy for the off-screen back end's own blitter (owned; may be null). Its
  // opacity map is made here, once.
  Texture(int width, int height, SDL_Texture* native, std::string name = {},
          SDL_Surface* pixels = nullptr);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  SDL_Texture* native() const { return native_; }
  SDL_Surface* pixels() const { return pixels_; }
  // Where the pixels are clear, translucent or opaque; null without pixels.
  const OpacityMap* opacity() const { return opacity_.get(); }
  const std::string& name() const { return name_; }

  // Frees the SDL texture now; the renderer calls this before it goes away.
  void release();

 private:
  int width_, height_;
  SDL_Texture* native_;
  std::string name_;
  SDL_Surface* pixels_;
  std::unique_ptr<const OpacityMap> opacity_;
};

}  // namespace qv
