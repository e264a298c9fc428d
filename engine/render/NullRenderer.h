#pragma once

#include "engine/render/Renderer.h"

namespace qv {

// Draws nothing and keeps no pixels, for logic tests and servers of the frame loop: it still
// counts what was submitted, and textures keep their sizes so layout code works.
class NullRenderer final : public Renderer {
 public:
  NullRenderer(int width = 540, int height = 960);
  ~NullRenderer() override;

  const char* name() const override { return "null"; }
  bool hasPixels() const override { return false; }
  int outputWidth() const override { return width_; }
  int outputHeight() const override { return height_; }
  void setOutputSize(int width, int height);

  void beginFrame(Color clear) override;
  void present() override { ++framesPresented_; }
  std::shared_ptr<Texture> createTexture(SDL_Surface* surface, const std::string& name,
                                         std::string* error = nullptr) override;
  void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) override;
  void setClip(std::optional<Rect> rect) override { clip_ = rect; }
  bool readPixels(PixelImage& out, std::string* error = nullptr) override;

  int framesPresented() const { return framesPresented_; }

 private:
  int width_, height_;
  int framesPresented_ = 0;
};

}  // namespace qv
