#include "game/effects/ConnectionWeakAnimation.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

// Shown while the frames are missing, so the player still sees that the link is weak.
constexpr qv::Color kPlainColor{1.0f, 0.7f, 0.15f, 0.85f};

}  // namespace

ConnectionWeakAnimation* ConnectionWeakAnimation::CreateIndicator(qv::Transform* parent,
                                                                  AtlasFinder findAtlas) {
  qv::GameObject* layer = qv::GameObject::create("CanvasConnectionWeak", parent);
  layer->addComponent<qv::Canvas>()->sortingOrder = kSortingOrder;
  rectOf(layer)->setStretch();

  qv::GameObject* indicator = qv::GameObject::create("ConnectionWeak", &layer->transform());
  // Hidden from the start: nothing is loaded until a ping first goes wrong.
  indicator->setActive(false);
  // The frames are 4:1 strips; design units of the 1536 x 2248 screen, clear of the top edge.
  rectOf(indicator)->setFixed({0.5f, 1.0f}, {320, 80}, {0, -50});
  auto* image = indicator->addComponent<qv::Image>();
  image->raycastTarget = false;
  auto* animation = indicator->addComponent<ConnectionWeakAnimation>();
  animation->image = image;
  animation->findAtlas = std::move(findAtlas);
  return animation;
}

void ConnectionWeakAnimation::onEnable() {
  if (!spriteRenderer && !image) spriteRenderer = getComponent<qv::SpriteRenderer>();
  if (!spriteAtlas && findAtlas) {
    spriteAtlas = findAtlas();
    findAtlas = nullptr;
  }
  showSprite();
}

void ConnectionWeakAnimation::update() {
  if (++countFrame < targetFrame) return;
  countFrame = 0;
  countSprite = countSprite >= max ? min : countSprite + 1;
  showSprite();
}

void ConnectionWeakAnimation::onDisable() {
  countSprite = min;
  countFrame = 0;
  showSprite();
}

void ConnectionWeakAnimation::showSprite() {
  auto sprite = spriteAtlas ? spriteAtlas->getSprite(std::to_string(countSprite)) : nullptr;
  if (spriteRenderer && sprite) spriteRenderer->sprite = sprite;
  if (image) {
    if (sprite) image->sprite = sprite;
    image->color = image->sprite ? qv::Color::white() : kPlainColor;
  }
}
