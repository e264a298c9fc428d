/*
 * Draws an integer as a row of interface images: it clears the row, shortens the text to the slots
 * there are, gives each character an image and a sprite, then passes the slots and their widths on
 * for placement. The text rules and the layout come from NumberSprite, so a change there affects
 * both widgets. Each call builds the row again from nothing.
 */
#include "game/effects/NumberImage.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/NumberSprite.h"

namespace {
constexpr qv::Color kHitPointColour{1.0f, 1.0f, 107.0f / 255.0f, 1.0f};
// Interface units per world unit of a sprite (100 sprite pixels per interface unit).
constexpr float kWidthFactor = 100;
}  // namespace

void NumberImage::hideAllSprite() {
  for (qv::Image* r : rawImages)
    if (r) r->gameObject()->setActive(false);
}

void NumberImage::ShowNumber(int32_t number, TypeAlign, const qv::SpriteAtlas* atlas,
                             const std::string& prefix, const std::string&) {
  if (prefix == "icon") distance = -10;
  hideAllSprite();
  const std::string full = std::to_string(number);
  // Fit returns no more characters than there are usable slots, so rawImages[i] below is in range
  // and not null.
  const std::string text = NumberSprite::Fit(full, NumberSprite::UsableSlots(rawImages));
  if (text != full && !warnedTooLong_) {
    warnedTooLong_ = true;
    qv::Log::warning("NumberImage " + gameObject()->name() + ": \"" + full +
                     "\" is longer than its " +
                     std::to_string(NumberSprite::UsableSlots(rawImages)) +
                     " digit slots; shown as \"" + text + "\"");
  }
  const std::string spritePrefix = NumberSprite::SpritePrefix(prefix);
  std::vector<NumberSprite::RowSlot> row;
  for (size_t i = 0; i < text.size(); ++i) {
    qv::Image* slot = rawImages[i];
    slot->gameObject()->setActive(true);
    slot->color = prefix == "change" ? kHitPointColour : qv::Color::white();
    slot->sprite = atlas ? atlas->getSprite(spritePrefix + "_" + text[i]) : nullptr;
    if (slot->sprite) {
      if (auto* rect = slot->gameObject()->getComponent<qv::RectTransform>())
        rect->sizeDelta = {float(slot->sprite->w), float(slot->sprite->h)};
    }
    // A character without a sprite counts as zero wide but still takes the gap before it.
    const float w = slot->sprite ? slot->sprite->worldSize().x * kWidthFactor : 0.0f;
    row.push_back({&slot->transform(), w});
  }
  NumberSprite::LayOutRow(row, distance, transform());
}
