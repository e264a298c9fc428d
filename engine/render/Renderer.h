#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

struct SDL_Surface;

namespace qv {

// What a back end draws with. Coordinates here are output pixels: origin top-left, y down (the
// camera turns world points into them). Blending is always normal alpha blending.
class Renderer {
 public:
  struct FrameStats {
    int drawCalls = 0;  // back-end submissions (batched quads count once)
    int triangles = 0;
    int directQuads = 0;  // quads the off-screen back end drew itself
  };

  virtual ~Renderer();

  virtual const char* name() const = 0;
  // False for the null back end, which keeps no pixels.
  virtual bool hasPixels() const = 0;
  virtual int outputWidth() const = 0;
  virtual int outputHeight() const = 0;

  // Starts a frame: clears to colour, resets the clip and the statistics.
  virtual void beginFrame(Color clear) = 0;
  // Finishes the frame (a window shows it).
  virtual void present() = 0;

  // Textures. The surface stays the caller's. On failure: null and a message in error (logged).
  virtual std::shared_ptr<Texture> createTexture(SDL_Surface* surface, const std::string& name,
                                                 std::string* error = nullptr) = 0;
  std::shared_ptr<Texture> loadTexture(const std::string& path, std::string* error = nullptr);
  std::shared_ptr<Texture> loadTextureMemory(const void* data, size_t size, const std::string& name,
                                             std::string* error = nullptr);

  // Triangles; texture may be null (plain colour). indices may be null (every 3 vertices).
  virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount) = 0;
  // A quad with arbitrary corners, in the order top-left, top-right, bottom-right, bottom-left
  // of the picture, each with its texture coordinate.
  void drawQuad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], Color tint);
  void fillRect(const Rect& rect, Color color);
  // A line of the given width in pixels (at least one pixel wide on screen).
  void drawLine(Vec2 a, Vec2 b, float width, Color color);
  void fillPolygon(const Vec2* points, int count, Color color);  // convex

  // Clip rectangle in output pixels; nullopt draws everywhere.
  virtual void setClip(std::optional<Rect> rect) = 0;
  std::optional<Rect> clip() const { return clip_; }

  // Reads the frame drawn so far. The null back end cannot and says so.
  virtual bool readPixels(PixelImage& out, std::string* error = nullptr) = 0;
  bool saveScreenshot(const std::string& path, std::string* error = nullptr);

  const FrameStats& stats() const { return stats_; }

 protected:
  std::shared_ptr<Texture> track(std::shared_ptr<Texture> texture);
  // Frees every live texture's SDL side; back ends call it before destroying the SDL renderer.
  void releaseTextures();

  FrameStats stats_;
  std::optional<Rect> clip_;

 private:
  std::vector<std::weak_ptr<Texture>> textures_;
};

}  // namespace qv
