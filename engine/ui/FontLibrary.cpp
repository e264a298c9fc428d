/*
 * Opens fonts on demand and keeps rendered texts as textures in a least recently used cache. font
 * returns a shared handle for a file, size and style, and render turns that handle and a string
 * into a texture or finds an earlier one. order_ holds the entries by age while textures_ points
 * into it by key, so the two must change together. Font handles stay open until the library is
 * destroyed; clear drops only the textures.
 */
#include "engine/ui/FontLibrary.h"

#include <SDL_ttf.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace qv {

FontLibrary& FontLibrary::instance() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::error(std::string("fonts: cannot start SDL_ttf: ") + TTF_GetError());
    return;
  }
  ready_ = true;
}

FontLibrary::~FontLibrary() {
  clear();
  for (auto& [key, f] : fonts_)
    TTF_CloseFont(f);
  fonts_.clear();
  // TTF_Quit is left to process exit: other users may share SDL_ttf.
}

void FontLibrary::clear() {
  textures_.clear();
  order_.clear();
}

TTF_Font* FontLibrary::font(const std::string& fileIn, int pixelSize, bool bold, bool italic) {
  if (!ready_ || pixelSize <= 0) return nullptr;
  // A file that failed before goes straight to the fallback, so it isn't tried again for each size
  // and style.
  std::string file = fileIn.empty() || failed_.count(fileIn) ? kFallbackFont : fileIn;
  int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  FontKey key{file, pixelSize, style};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) {
    if (!failed_[file]) {
      Log::error("fonts: cannot open " + file + ": " + TTF_GetError());
      failed_[file] = true;
    }
    // The recursion ends after one step, since the second call asks for the fallback itself.
    if (file != kFallbackFont) return font(kFallbackFont, pixelSize, bold, italic);
    return nullptr;
  }
  // The style is a property of the open handle, which is why it is part of the key: bold and
  // regular text sharing one handle would change each other.
  TTF_SetFontStyle(f, style);
  fonts_[key] = f;
  return f;
}

int FontLibrary::measure(TTF_Font* f, const std::string& text) {
  if (!f || text.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

int FontLibrary::lineHeight(TTF_Font* f) {
  return f ? TTF_FontLineSkip(f) : 0;
}

std::shared_ptr<Texture> FontLibrary::render(Renderer& renderer, TTF_Font* f,
                                             const std::string& fontKey, const std::string& text) {
  if (!f || text.empty()) return nullptr;
  char rendererId[32];
  std::snprintf(rendererId, sizeof rendererId, "%p|", static_cast<void*>(&renderer));
  // The font enters the key only through the caller's fontKey, which therefore has to differ for
  // each file, size and style.
  std::string key = rendererId + fontKey + "|" + text;
  if (auto it = textures_.find(key); it != textures_.end()) {
    // A texture whose renderer went away (and another took its address) is made again.
    if (!(renderer.hasPixels() && !it->second->texture->native())) {
      // Marks the entry as just used. splice moves the list node without invalidating the iterator
      // stored in textures_.
      order_.splice(order_.end(), order_, it->second);
      return it->second->texture;
    }
    // The list node goes first, because its iterator is read from the map entry erased next.
    order_.erase(it->second);
    textures_.erase(it);
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) {
    Log::error(std::string("fonts: cannot render text: ") + TTF_GetError());
    return nullptr;
  }
  ++renders_;
  auto texture = renderer.createTexture(surface, "text:" + text);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  if (textures_.size() >= kMaxCachedTexts) {
    // The map entry must go before pop_front, which destroys the key used to find it. Holders of
    // the texture keep it alive through their shared_ptr.
    textures_.erase(order_.front().key);
    order_.pop_front();
  }
  order_.push_back({key, texture});
  textures_[key] = std::prev(order_.end());
  return texture;
}

}  // namespace qv
