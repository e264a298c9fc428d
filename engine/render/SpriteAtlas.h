#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"

namespace qv {

class Renderer;

// A PNG page and its named frames (format: engine/render/ATLAS.md).
class SpriteAtlas {
 public:
  // Reads the JSON at jsonPath and the page beside it. On failure: null, and a message naming the
  // file and the fault in error (also logged).
  static std::shared_ptr<SpriteAtlas> loadFile(Renderer& renderer, const std::string& jsonPath,
                                               std::string* error = nullptr);
  // The same from bytes (a content bundle's entries); sourceName names them in messages.
  static std::shared_ptr<SpriteAtlas> loadMemory(Renderer& renderer, std::string_view json,
                                                 const void* png, size_t pngSize,
                                                 const std::string& sourceName,
                                                 std::string* error = nullptr);
  // An atlas over an existing texture (sprites drawn in code); frames are added with add().
  SpriteAtlas(std::string name, std::shared_ptr<Texture> page);

  const std::string& name() const { return name_; }
  const std::shared_ptr<Texture>& page() const { return page_; }
  // Null when there is no such frame.
  std::shared_ptr<Sprite> getSprite(std::string_view frameName) const;
  const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
  size_t spriteCount() const { return sprites_.size(); }
  // Adds a frame; false when the name is taken.
  bool add(std::shared_ptr<Sprite> sprite);

 private:
  std::string name_;
  std::shared_ptr<Texture> page_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, size_t> byName_;
};

}  // namespace qv
