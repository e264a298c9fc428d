#pragma once

#include <cstddef>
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
  // The text as the display shows it in `slots` characters. A text that fits is kept. A longer
  // one (a slot list too short for the number, which callers should avoid) becomes the largest
  // number of the same sign that fits: its sign and minus kept, every digit slot a 9 ("12345" in
  // four slots shows "9999", "-250" in three "-99"). It never reads as a smaller, unrelated
  // number, as "1234" or "2345" would; with no room for a digit beside the sign, the sign goes.
  static std::string Fit(const std::string& text, std::size_t slots);
  // How many slots can show a character: those before the first missing one.
  template <class Slot>
  static std::size_t UsableSlots(const std::vector<Slot*>& slots) {
    std::size_t n = 0;
    while (n < slots.size() && slots[n])
      ++n;
    return n;
  }
  // One digit of a row: its transform and its width.
  struct RowSlot {
    qv::Transform* slot;
    float width;
  };
  // Places the digits side by side, distance apart, and centres the row on owner (shared with
  // the interface's NumberImage).
  static void LayOutRow(const std::vector<RowSlot>& row, float distance, qv::Transform& owner);

 private:
  bool warnedTooLong_ = false;
};
