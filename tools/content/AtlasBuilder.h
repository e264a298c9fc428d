#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/Canvas.h"

namespace qv::content {

// Packs named pictures onto one page. The page and the frame list depend only on the pictures
// and their names (placement is sorted), so the same sprites always pack the same way.
class AtlasBuilder {
 public:
  static constexpr float kPixelsPerUnit = 100.0f;

  explicit AtlasBuilder(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Pivot in 0..1 from the picture's bottom left; the centre unless given.
  void add(const std::string& sprite, Canvas canvas, float pivotX = 0.5f, float pivotY = 0.5f);
  // A second name for a sprite already added: one more frame over the same pixels.
  void alias(const std::string& name, const std::string& sprite);
  // 9-slice borders in pixels, for panels that stretch.
  void setBorder(const std::string& sprite, int left, int right, int top, int bottom);
  bool contains(const std::string& sprite) const { return sprites_.count(sprite) > 0; }
  std::vector<std::string> spriteNames() const;
  const Canvas* find(const std::string& sprite) const;

  struct Packed {
    Canvas page;
    nlohmann::json frames;  // the atlas description
  };
  Packed pack() const;

 private:
  struct Sprite {
    std::unique_ptr<Canvas> canvas;
    float pivotX;
    float pivotY;
    int border[4] = {0, 0, 0, 0};  // left, right, top, bottom
  };
  std::string name_;
  std::map<std::string, Sprite> sprites_;
  std::map<std::string, std::string> aliases_;  // alias -> sprite
};

}  // namespace qv::content
