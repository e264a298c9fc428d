/*
 * Writes a number as a row of sprites, one per character, and centres the row. ShowNumber first
 * hides every slot, then turns on as many as the text needs, placing each from its left
 * neighbour's position and width. The object itself is shifted last, once the total width is
 * known.
 */
#include "game/screens/NumberSprite.h"

#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

namespace {
// The hit-point colour of the "change" variant.
constexpr qv::Color kHitPointColour{1.0f, 1.0f, 107.0f / 255.0f, 1.0f};
}  // namespace

std::string NumberSprite::SpritePrefix(const std::string& prefix) {
  return prefix == "change" ? "blue" : prefix;
}

void NumberSprite::hideAllSprite() {
  for (qv::SpriteRenderer* r : spriteRenderers)
    if (r) r->gameObject()->setActive(false);
}

void NumberSprite::ShowNumber(int32_t number, TypeAlign, const qv::SpriteAtlas* atlas,
                              const std::string& prefix, const std::string& sign) {
  if (prefix == "icon") distance = -0.1f;
  hideAllSprite();
  const std::string text = sign + std::to_string(number);
  const std::string spritePrefix = SpritePrefix(prefix);
  float sum = 0, first = 0, previousWidth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The slot list's length is the longest text the widget can show.
    assert(i < spriteRenderers.size() && spriteRenderers[i]);
    // Where asserts are compiled out, a text longer than the slot list is cut here instead of
    // indexing past its end.
    if (i >= spriteRenderers.size() || !spriteRenderers[i]) break;
    qv::SpriteRenderer* slot = spriteRenderers[i];
    slot->gameObject()->setActive(true);
    slot->color = prefix == "change" ? kHitPointColour : qv::Color::white();
    slot->sprite = atlas ? atlas->getSprite(spritePrefix + "_" + text[i]) : nullptr;
    const float w = slot->sprite ? slot->sprite->worldSize().x : 0.0f;
    if (i == 0) {
      first = w;
    } else {
      qv::Transform& prev = spriteRenderers[i - 1]->transform();
      qv::Vec3 p = slot->transform().localPosition();
      // Centre to centre: half the previous width, the gap, half this width. A missing sprite
      // counts as width 0.
      p.x = prev.localPosition().x + previousWidth / 2 + distance + w / 2;
      p.z = 0;
      slot->transform().setLocalPosition(p);
      sum += distance;
    }
    sum += w;
    previousWidth = w;
  }
  qv::Vec3 own = transform().localPosition();
  // Slot 0 is the row's origin, so the row's middle lies (sum - first) / 2 to its right. Two
  // digits 1 wide with distance -0.1 give sum 1.9 and a shift of -0.45, times the scale.
  own.x = (first - sum) * 0.5f * transform().localScale().x;
  own.z = 0;
  transform().setLocalPosition(own);
}
