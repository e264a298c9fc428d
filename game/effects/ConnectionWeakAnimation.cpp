#include "game/effects/ConnectionWeakAnimation.h"

#include <string>

#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

void ConnectionWeakAnimation::onEnable() {
  if (!spriteRenderer) spriteRenderer = getComponent<qv::SpriteRenderer>();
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
  if (!spriteRenderer || !spriteAtlas) return;
  if (auto sprite = spriteAtlas->getSprite(std::to_string(countSprite))) {
    spriteRenderer->sprite = sprite;
  }
}
