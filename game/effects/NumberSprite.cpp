/*
 * Draws a signed number as a row of world sprites, and holds the text fitting and row layout that
 * NumberImage also uses. ShowNumber hides the slots first, so digits left from a longer number
 * disappear, and lays the row out last, once the widths are known. The row is centred by moving
 * the component's own transform, so its local x and z are overwritten on each call.
 */
#include "game/effects/NumberSprite.h"

#include <cctype>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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

std::string NumberSprite::Fit(const std::string& text, std::size_t slots) {
  if (text.size() <= slots) return text;
  std::size_t lead = 0;  // the sign and minus before the first digit
  // The cast is needed because isdigit is undefined for negative char values.
  while (lead < text.size() && !std::isdigit(static_cast<unsigned char>(text[lead])))
    ++lead;
  // The lead would fill every slot, so digits replace it: "+-5" in two slots gives "99". Zero
  // slots give an empty text.
  if (lead >= slots) return std::string(slots, '9');
  return text.substr(0, lead) + std::string(slots - lead, '9');
}

void NumberSprite::LayOutRow(const std::vector<RowSlot>& row, float distance,
                             qv::Transform& owner) {
  // Each digit stands right of the one before with the gap between them; the row is then centred
  // on the owner by moving the owner.
  float sum = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) {
      qv::Vec3 p = row[i].slot->localPosition();
      p.x = row[i - 1].slot->localPosition().x + row[i - 1].width / 2 + distance + row[i].width / 2;
      p.z = 0;
      row[i].slot->setLocalPosition(p);
      sum += distance;
    }
    sum += row[i].width;
  }
  const float first = row.empty() ? 0.0f : row[0].width;
  qv::Vec3 own = owner.localPosition();
  // Slot 0 is not moved, and its centre is taken as the owner's origin. With it at x 0, widths 10
  // and 20 and gap 5 put slot 1 at x 20 and make sum 35. The row then spans -5 to 30, so the owner
  // goes to (10 - 35) / 2 = -12.5, times its scale.
  own.x = (first - sum) * 0.5f * owner.localScale().x;
  own.z = 0;
  owner.setLocalPosition(own);
}

void NumberSprite::hideAllSprite() {
  for (qv::SpriteRenderer* r : spriteRenderers)
    if (r) r->gameObject()->setActive(false);
}

void NumberSprite::ShowNumber(int32_t number, TypeAlign, const qv::SpriteAtlas* atlas,
                              const std::string& prefix, const std::string& sign) {
  if (prefix == "icon") distance = -0.1f;
  hideAllSprite();
  const std::string full = sign + std::to_string(number);
  const std::string text = Fit(full, UsableSlots(spriteRenderers));
  if (text != full && !warnedTooLong_) {
    warnedTooLong_ = true;
    qv::Log::warning("NumberSprite " + gameObject()->name() + ": \"" + full +
                     "\" is longer than its " + std::to_string(UsableSlots(spriteRenderers)) +
                     " digit slots; shown as \"" + text + "\"");
  }
  const std::string spritePrefix = SpritePrefix(prefix);
  std::vector<NumberSprite::RowSlot> row;
  for (size_t i = 0; i < text.size(); ++i) {
    qv::SpriteRenderer* slot = spriteRenderers[i];
    slot->gameObject()->setActive(true);
    slot->color = prefix == "change" ? kHitPointColour : qv::Color::white();
    slot->sprite = atlas ? atlas->getSprite(spritePrefix + "_" + text[i]) : nullptr;
    const float w = slot->sprite ? slot->sprite->worldSize().x : 0.0f;
    row.push_back({&slot->transform(), w});
  }
  NumberSprite::LayOutRow(row, distance, transform());
}
