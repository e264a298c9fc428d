#include "tools/content/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include <png.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace qv::content {
namespace {

// Loaded once and kept for the whole run (FreeType faces must outlive the cairo faces).
struct Fonts {
  std::string dir = "/usr/share/fonts/truetype/dejavu";
  bool loaded = false;
  FT_Library library = nullptr;
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
};

Fonts& fonts() {
  static Fonts f;
  return f;
}

cairo_font_face_t* loadFace(const std::string& path) {
  Fonts& f = fonts();
  FT_Face face = nullptr;
  if (f.library == nullptr || FT_New_Face(f.library, path.c_str(), 0, &face) != 0) return nullptr;
  return cairo_ft_font_face_create_for_ft_face(face, 0);
}

void selectFont(cairo_t* cr, bool bold) {
  Fonts& f = fonts();
  if (!f.loaded) {
    f.loaded = true;
    if (f.library == nullptr) FT_Init_FreeType(&f.library);
    f.regular = loadFace(f.dir + "/DejaVuSans.ttf");
    f.bold = loadFace(f.dir + "/DejaVuSans-Bold.ttf");
  }
  cairo_font_face_t* face = bold ? f.bold : f.regular;
  if (face != nullptr) {
    cairo_set_font_face(cr, face);
  } else {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
}

}  // namespace

void Canvas::setFontDir(const std::string& dir) {
  Fonts& f = fonts();
  if (f.dir == dir) return;
  f.dir = dir;
  f.loaded = false;  // faces of the old folder stay alive: pictures may still use them
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this != &other) {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    width_ = other.width_;
    height_ = other.height_;
    surface_ = std::exchange(other.surface_, nullptr);
    cr_ = std::exchange(other.cr_, nullptr);
  }
  return *this;
}

void Canvas::setColor(Color c) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

void Canvas::polygon(double cx, double cy, double radius, int sides, double rotation) {
  cairo_new_path(cr_);
  for (int i = 0; i < sides; ++i) {
    double a = rotation + 2.0 * M_PI * i / sides;
    double x = cx + radius * std::cos(a);
    double y = cy + radius * std::sin(a);
    if (i == 0) {
      cairo_move_to(cr_, x, y);
    } else {
      cairo_line_to(cr_, x, y);
    }
  }
  cairo_close_path(cr_);
}

void Canvas::roundedRect(double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_path(cr_);
  cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Canvas::text(std::string_view text, double cx, double cy, double size, bool bold) {
  std::string s(text);
  selectFont(cr_, bold);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_move_to(cr_, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr_, s.c_str());
}

double Canvas::textWidth(std::string_view text, double size, bool bold) const {
  std::string s(text);
  cairo_save(cr_);
  selectFont(cr_, bold);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_restore(cr_);
  return ext.width;
}

void Canvas::textOutlined(std::string_view text, double cx, double cy, double size, Color fill,
                          Color outline, double outlineWidth) {
  std::string s(text);
  selectFont(cr_, true);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_new_path(cr_);
  cairo_move_to(cr_, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr_, s.c_str());
  setColor(outline);
  cairo_set_line_width(cr_, outlineWidth);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr_);
  setColor(fill);
  cairo_fill(cr_);
}

void Canvas::paste(const Canvas& other, double x, double y, double scale) {
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, scale, scale);
  cairo_set_source_surface(cr_, other.surface_, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

}  // namespace

// Written with libpng directly rather than cairo's writer: a fast zlib level and two row filters
// keep the generator quick on the large backgrounds; the bytes still depend only on the pixels.
std::vector<std::uint8_t> Canvas::png() const {
  cairo_surface_flush(surface_);
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  std::vector<std::uint8_t> row(static_cast<size_t>(width_) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
  png_write_info(png, info);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    const auto* src =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      // Cairo keeps premultiplied ARGB in native order; PNG wants straight RGBA.
      std::uint32_t p = src[x];
      std::uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      std::uint8_t* d = &row[static_cast<size_t>(x) * 4];
      d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(r, 255));
      d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(g, 255));
      d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(b, 255));
      d[3] = static_cast<std::uint8_t>(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Color hexColor(std::uint32_t rgb, float alpha) {
  return Color{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
               alpha};
}

Color mix(Color a, Color b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t};
}

}  // namespace qv::content
