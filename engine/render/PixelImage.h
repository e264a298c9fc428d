#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// A frame read back from a renderer: tightly packed RGBA, 8 bits per channel, rows top to bottom.
class PixelImage {
 public:
  struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
  };

  PixelImage() = default;
  PixelImage(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }

  // (x, y) in output pixels, y counted down from the top row. Asserts inside the image.
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba value);

  // Writes a PNG. Returns false with a message in error (also logged) when it cannot.
  bool savePng(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace qv
