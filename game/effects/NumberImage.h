#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace qv {
class Image;
class SpriteAtlas;
}  // namespace qv

// A number drawn with digit images side by side in the interface, centred on the widget's
// parent.
class NumberImage : public qv::Component {
 public:
  enum class TypeAlign : int32_t { Left = 0, Center = 1, Right = 2 };

  std::vector<qv::Image*> rawImages;
  float distance = 5;

  // Shows number (the sign is not drawn by this widget). Every number is centred. A number
  // longer than the slots shows as the largest one that fits (NumberSprite::Fit).
  void ShowNumber(int32_t number, TypeAlign typeAlign, const qv::SpriteAtlas* atlas,
                  const std::string& prefix, const std::string& sign);
  void hideAllSprite();

 private:
  bool warnedTooLong_ = false;
};
