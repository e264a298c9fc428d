#include "game/screens/MonsterIcon.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/NumberImage.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/HeroData.h"

float MonsterIcon::BarPosition(int64_t exp, int32_t level, float width) {
  const int32_t required = GameUtilities::GetRequireUpgradeByLevel(level + 1);
  if (required <= 0) return 0;
  const double shown = static_cast<double>(std::min<int64_t>(exp, required));
  return static_cast<float>(shown / required * width - width);
}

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

void MonsterIcon::ShowExp() {
  if (!heroData) return;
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

void MonsterIcon::FocusMonsterIcon() {
  focused_ = true;
  frameName = "frame0002";
  if (imageFrame && frameAtlas) imageFrame->sprite = frameAtlas->getSprite(frameName);
  if (imageFrame && !frameAtlas) imageFrame->color = {1, 0.85f, 0.3f, 1};
}

void MonsterIcon::UnFocusMonsterIcon() {
  focused_ = false;
  frameName = "frame0001";
  if (imageFrame && frameAtlas) imageFrame->sprite = frameAtlas->getSprite(frameName);
  if (imageFrame && !frameAtlas) imageFrame->color = {0.45f, 0.45f, 0.5f, 1};
}

void MonsterIcon::OnClickIcon() {
  if (HandleMouseClick) HandleMouseClick(this);
}
