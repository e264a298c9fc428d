/*
 * Shows one monster's picture, level number, experience bar and selection frame. InitIcon looks up
 * the hero data and draws through ShowExp, which can be called again after level or experience
 * changes. Widgets that are not set are skipped, and clicks are passed to HandleMouseClick with
 * the icon itself.
 */
#include "game/screens/MonsterIcon.h"

#include <algorithm>

#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/NumberImage.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

// The bar slides rather than shrinks: 0 is full and -width is empty. With 50 required, 20 gained
// and width 100, the result is -60. Experience beyond the requirement stays at full, as does a
// level with no requirement.
float MonsterIcon::BarPosition(int64_t exp, int32_t level, float width) {
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(level + 1);
  if (required <= 0) return 0;
  const double shown = static_cast<double>(std::min<int64_t>(exp, required));
  return static_cast<float>(shown / required * width - width);
}

std::string MonsterIcon::PictureName(int32_t monsterId, int32_t level) {
  return "avatar_pet" + std::to_string(monsterId) + "-" + GameUtilities::GetNameSkinByLevel(level);
}

// The bar width must be read and heroData set before ShowExp, which uses both.
void MonsterIcon::InitIcon(int32_t monsterId) {
  MonsterId = monsterId;
  if (rawImageFill) {
    if (auto* rect = rawImageFill->getComponent<qv::RectTransform>())
      deltaWidthBar = rect->sizeDelta.x;
  }
  pictureName = "avatar_pet" + std::to_string(monsterId) + "-lvl1";
  heroData = GameUtilities::GetHeroData(monsterId);
  ShowExp();
}

void MonsterIcon::showPicture() {
  if (!imageIcon || !pictures) return;
  const int32_t level = heroData ? heroData->GetLevel() : 1;
  std::string name = PictureName(MonsterId, level);
  auto texture = pictures->texture(name);
  if (!texture) {
    // An older content set draws the first skin only.
    name = "avatar_pet" + std::to_string(MonsterId) + "-lvl1";
    texture = pictures->texture(name);
  }
  if (!texture) {
    // Remembers the name so that repeated redraws log the warning once. The image keeps whatever
    // texture it had.
    if (missingPicture_ != name) {
      missingPicture_ = name;
      qv::Log::warning("MonsterIcon: no picture " + PictureName(MonsterId, level) +
                       " in the main bundle");
    }
    return;
  }
  pictureName = name;
  imageIcon->texture = texture;
  imageIcon->color = qv::Color::white();
}

// Without hero data nothing is redrawn, not even the picture.
void MonsterIcon::ShowExp() {
  if (!heroData) return;
  showPicture();
  if (numberImage) {
    numberImage->ShowNumber(heroData->GetLevel(), NumberImage::TypeAlign::Center, digitAtlas,
                            "icon", "");
  }
  if (rawImageFill) {
    qv::Vec3 p = rawImageFill->transform().localPosition();
    p.x = BarPosition(heroData->GetExp(), heroData->GetLevel(), deltaWidthBar);
    rawImageFill->transform().setLocalPosition(p);
  }
}

// frameName keeps the requested name even when the stock sprite or the plain colour is used
// instead.
void MonsterIcon::showFrame(const char* name, const char* stockName, qv::Color plain) {
  frameName = name;
  if (!imageFrame) return;
  std::shared_ptr<qv::Sprite> sprite;
  if (frameAtlas) {
    sprite = frameAtlas->getSprite(frameName);
    // Content that predates the frame names keeps its own.
    if (!sprite) sprite = frameAtlas->getSprite(stockName);
  }
  if (sprite) {
    imageFrame->sprite = sprite;
    imageFrame->color = qv::Color::white();
  } else {
    // Only the tint changes here; a sprite set earlier stays in place.
    imageFrame->color = plain;
  }
}

void MonsterIcon::FocusMonsterIcon() {
  focused_ = true;
  showFrame("frame0002", "frame_icon_focus", {1, 0.85f, 0.3f, 1});
}

void MonsterIcon::UnFocusMonsterIcon() {
  focused_ = false;
  showFrame("frame0001", "frame_icon", {0.45f, 0.45f, 0.5f, 1});
}

void MonsterIcon::OnClickIcon() {
  if (HandleMouseClick) HandleMouseClick(this);
}
