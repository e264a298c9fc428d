/*
 * Fills an icon with a boss's picture, frame and level digits, and can build such an icon in code.
 * CreateDefault leaves atlas and renderer null, so the caller sets them before InitIcon, which
 * reads both. A part that is missing is skipped, and InitIcon may run again to show another boss.
 */
#include "game/screens/BossIcon.h"

#include <string>

#include "engine/assets/ContentBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/NumberImage.h"
#include "game/screens/HomeArt.h"
#include "game/services/MainGameController.h"

namespace {
constexpr int kDigitSlots = 3;

void setSize(qv::GameObject* go, qv::Vec2 size) {
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->sizeDelta = size;
}
}  // namespace

void BossIcon::InitIcon(int32_t bossId, int32_t level) {
  BossId = bossId;
  Level = level;
  if (imageIcon) {
    // Cleared first, so that a boss whose picture cannot be loaded does not keep the picture of
    // the one before.
    imageIcon->texture = nullptr;
    auto* main = MainGameController::Instance();
    // Boss 7 is looked up as bundle "boss7" and, inside it, as texture "boss_7".
    auto bundle = main ? main->GetAssetBundleByKey("boss" + std::to_string(bossId)) : nullptr;
    if (bundle && renderer) {
      const std::string name = "boss_" + std::to_string(bossId);
      auto asset = bundle->load(name, qv::AssetType::Texture);
      if (asset.ok()) {
        imageIcon->texture =
            renderer->loadTextureMemory(asset->bytes.data(), asset->bytes.size(), name);
      } else {
        qv::Log::warning("boss icon: " + asset.error());
      }
    }
  }
  if (imageFrame) {
    imageFrame->sprite = atlas ? atlas->getSprite("frameMonster1") : nullptr;
    if (!imageFrame->sprite) HomeArt::WarnMissing("frameMonster1");
    // Without its picture the frame would be a plain square over the boss.
    imageFrame->color.a = imageFrame->sprite ? 1.0f : 0.0f;
  }
  if (numberImage) {
    // The slots must exist before ShowNumber has digits to put in them.
    EnsureDigitSlots(*numberImage, level);
    numberImage->ShowNumber(level, NumberImage::TypeAlign::Center, atlas.get(), "icon", "");
  }
}

void BossIcon::EnsureDigitSlots(NumberImage& display, int32_t number) {
  // The text length counts a minus sign too: 1234 needs four slots, -5 two. Slots are added and
  // not taken away, so a shorter number leaves spare ones.
  const size_t length = std::to_string(number).size();
  while (display.rawImages.size() < length) {
    qv::GameObject* digit = qv::GameObject::create(
        "Digit" + std::to_string(display.rawImages.size()), &display.transform());
    display.rawImages.push_back(digit->addComponent<qv::Image>());
  }
}

BossIcon* BossIcon::CreateDefault(qv::Transform& parent) {
  qv::GameObject* root = qv::GameObject::create("BossIcon", &parent);
  // Inactive until the parts below are wired, so that the icon does not come alive half built.
  root->setActive(false);
  auto* icon = root->addComponent<BossIcon>();
  // The frame's plate behind, the boss over it.
  qv::GameObject* frame = qv::GameObject::create("Frame", &root->transform());
  icon->imageFrame = frame->addComponent<qv::Image>();
  setSize(frame, {240, 240});
  qv::GameObject* picture = qv::GameObject::create("Icon", &root->transform());
  icon->imageIcon = picture->addComponent<qv::RawImage>();
  setSize(picture, {200, 200});
  qv::GameObject* level = qv::GameObject::create("Level", &root->transform());
  level->transform().setLocalPosition({0, -100, 0});
  icon->numberImage = level->addComponent<NumberImage>();
  for (int i = 0; i < kDigitSlots; ++i) {
    qv::GameObject* digit =
        qv::GameObject::create("Digit" + std::to_string(i), &level->transform());
    icon->numberImage->rawImages.push_back(digit->addComponent<qv::Image>());
  }
  root->setActive(true);
  return icon;
}
