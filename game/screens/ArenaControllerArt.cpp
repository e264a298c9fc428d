// The arena tab's parts made in code and dressed with the content's pictures.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/NumberImage.h"
#include "game/screens/ArenaController.h"
#include "game/screens/HomeArt.h"

namespace {

// Positions in the parts' units (the tab's middle is 0, up is positive): the rating over the
// search button, the ranking button under it, the status line at the bottom. All stay below the
// upper part of the tab, where the home screen's background shows over the stands.
constexpr float kRatingY = 120;
constexpr float kSearchY = -160;
constexpr float kTopY = -400;
constexpr float kStatusY = -520;
constexpr int kDigits = 10;  // any rating fits

qv::GameObject* part(qv::Transform* parent, const std::string& name, qv::Vec2 at, qv::Vec2 size) {
  qv::GameObject* go = qv::GameObject::create(name, parent);
  auto* rect = go->getComponent<qv::RectTransform>();
  if (!rect) rect = go->addComponent<qv::RectTransform>();
  rect->sizeDelta = size;
  rect->anchoredPosition = at;
  return go;
}

qv::Text* caption(qv::Transform* parent, const std::string& name, const std::string& text,
                  qv::Vec2 at, qv::Vec2 size, float fontSize) {
  auto* t = part(parent, name, at, size)->addComponent<qv::Text>();
  t->fontSize = fontSize;
  t->align = qv::Text::Align::Center;
  t->valign = qv::Text::VAlign::Middle;
  t->outline = true;
  t->raycastTarget = false;
  t->setText(text);
  return t;
}

// A button with its picture, or a plain plate with its caption without one.
qv::Button* button(qv::Transform* parent, const std::string& name, const std::string& sprite,
                   const std::string& label, qv::Vec2 at, qv::Vec2 size, qv::Color plain) {
  qv::GameObject* go = part(parent, name, at, size);
  auto* image = go->addComponent<qv::Image>();
  image->sprite = HomeArt::Sprite(sprite);
  image->color = image->sprite ? qv::Color::white() : plain;
  auto* b = go->addComponent<qv::Button>();
  if (!image->sprite) caption(&go->transform(), "Caption", label, {0, 0}, size, 64);
  return b;
}

}  // namespace

void ArenaController::BuildParts() {
  qv::Transform* root = &transform();
  if (!mainAtlas) mainAtlas = HomeArt::MainAtlas();
  if (!transformImage) {
    qv::GameObject* go = part(root, "transformImage", {0, 0}, {1536, 1400});
    auto* image = go->addComponent<qv::Image>();
    image->raycastTarget = false;
    // The stands under an open sky: the home screen's background shows through the top.
    image->sprite = HomeArt::Sprite("bgArena");
    image->color = image->sprite ? qv::Color::white() : qv::Color{0.3f, 0.2f, 0.15f, 0.6f};
    transformImage = &go->transform();
  }
  if (!parts_) {
    qv::GameObject* go = part(root, "parts", {0, 0}, {1536, kPartsHeight});
    parts_ = &go->transform();
  }
  if (!numberImage) {
    qv::GameObject* plate = part(parts_, "RatingPlate", {0, kRatingY}, {640, 150});
    auto* image = plate->addComponent<qv::Image>();
    image->raycastTarget = false;
    image->sprite = HomeArt::Sprite("plateRating");
    image->color = image->sprite ? qv::Color::white() : qv::Color{0.05f, 0.1f, 0.25f, 0.9f};
    if (!image->sprite) caption(&plate->transform(), "Label", "Rating", {-200, 0}, {220, 100}, 48);
    // The digits right of the plate's cup.
    qv::GameObject* digits = part(&plate->transform(), "Rating", {50, 0}, {400, 100});
    digits->transform().setLocalScale({1.4f, 1.4f, 1});
    numberImage = digits->addComponent<NumberImage>();
    for (int i = 0; i < kDigits; ++i) {
      qv::GameObject* digit =
          qv::GameObject::create("Digit" + std::to_string(i), &digits->transform());
      auto* d = digit->addComponent<qv::Image>();
      d->raycastTarget = false;
      numberImage->rawImages.push_back(d);
    }
    numberImage->hideAllSprite();
  }
  if (!dockBtnSearch)
    dockBtnSearch = &part(parts_, "dockBtnSearch", {0, kSearchY}, {10, 10})->transform();
  if (!btnSearch) {
    btnSearch = button(parts_, "btnSearch", "button_search_arena", "Search", {0, kSearchY},
                       {600, 220}, qv::Color{0.85f, 0.33f, 0.08f, 1});
  }
  if (!btnTop) {
    btnTop = button(parts_, "btnTop", "button_top_arena", "Top", {0, kTopY}, {440, 160},
                    qv::Color{0.42f, 0.11f, 0.6f, 1});
  }
  if (!txtStatus) {
    txtStatus = caption(parts_, "txtStatus", "", {0, kStatusY}, {1200, 80}, 48);
  }
}
