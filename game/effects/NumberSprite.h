#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace qv {
class Transform;
class SpriteAtlas;
class SpriteRenderer;
}  // namespace qv

// A number drawn with digit sprites side by side in the world, centred on the widget's parent.
class NumberSprite : public qv::Component {
 public:
  enum class TypeAlign : int32_t { Left = 0, Center = 1, Right = 2 };

  std::vector<qv::SpriteRenderer*> spriteRenderers;
  float distance = 0.05f;

  // Shows sign followed by number. Every number is centred, whatever the alignment.
  void ShowNumber(int32_t number, TypeAlign typeAlign, const qv::SpriteAtlas* atlas,
                  const std::string& prefix, const std::string& sign);
  void hideAllSprite();

  // The sprite prefix of a variant ("change" draws the "blue" digits).
  static std::string SpritePrefix(const std::string& prefix);
  // One digit of a row: its transform and its width.
  struct RowSlot {
    qv::Transform* slot;
    float width;
  };
  // Places the digits side by side, distance apart, and centres the row on owner (shared with
  // the interface's NumberImage).
  static void LayOutRow(const std::vector<RowSlot>& row, float distance, qv::Transform& owner);
};
