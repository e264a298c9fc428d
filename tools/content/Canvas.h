#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace qv::content {

// One picture being drawn with cairo (premultiplied ARGB). Owns its surface.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&& other) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  void setColor(Color c);
  void setColor(double r, double g, double b, double a = 1.0) {
    cairo_set_source_rgba(cr_, r, g, b, a);
  }
  // Regular polygon (flat-topped when rotation is 0) around the centre.
  void polygon(double cx, double cy, double radius, int sides, double rotation = 0.0);
  void roundedRect(double x, double y, double w, double h, double r);
  // Centred text in the bundled sans font.
  void text(std::string_view text, double cx, double cy, double size, bool bold = true);
  void textOutlined(std::string_view text, double cx, double cy, double size, Color fill,
                    Color outline, double outlineWidth);
  // Width of the ink of a line of text at a size (the bold face unless `bold` is false), as
  // text() and textOutlined() draw it (outline not included).
  double textWidth(std::string_view text, double size, bool bold = true) const;
  // Copies another canvas in at (x, y).
  void paste(const Canvas& other, double x, double y, double scale = 1.0);

  std::vector<std::uint8_t> png() const;

  // Text is drawn with the DejaVu fonts read straight from this folder, so the pictures do not
  // depend on the machine's font configuration.
  static void setFontDir(const std::string& dir);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

Color hexColor(std::uint32_t rgb, float alpha = 1.0f);
Color mix(Color a, Color b, float t);

}  // namespace qv::content
