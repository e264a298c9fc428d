#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace qv {

class Renderer;
class Texture;

// Fonts by (file, pixel size, style) and rendered text textures, shared by every Text. A text is
// rendered white once and tinted when drawn, so colour changes and outlines cost no rendering.
class FontLibrary {
 public:
  static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr size_t kMaxCachedTexts = 512;

  static FontLibrary& instance();
  ~FontLibrary();

  // Null when neither the file nor the fallback font opens (logged once per file).
  TTF_Font* font(const std::string& file, int pixelSize, bool bold, bool italic);
  // Width of `text` in pixels; 0 without a font.
  int measure(TTF_Font* font, const std::string& text);
  int lineHeight(TTF_Font* font);

  // The rendered text (white on transparent), cached per renderer. Null for empty text.
  std::shared_ptr<Texture> render(Renderer& renderer, TTF_Font* font, const std::string& fontKey,
                                  const std::string& text);

  size_t cachedTexts() const { return textures_.size(); }
  size_t renderCount() const { return renders_; }
  void clear();

 private:
  FontLibrary();
  using FontKey = std::tuple<std::string, int, int>;
  std::map<FontKey, TTF_Font*> fonts_;
  std::map<std::string, bool> failed_;

  // Least recently used at the front.
  struct Entry {
    std::string key;
    std::shared_ptr<Texture> texture;
  };
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> textures_;
  size_t renders_ = 0;
  bool ready_ = false;
};

}  // namespace qv
