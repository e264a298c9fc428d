/*
 * Steps through numbered sprites by counting updates, not seconds: with the defaults, 10002
 * replaces 10001 on the fifth update. Disabling rewinds both counters but leaves the last picture
 * showing.
 */
#include "game/board/ConnectionWeakAnimation.h"

#include <string>

#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"

void ConnectionWeakAnimation::show() {
  if (spriteRenderer && spriteAtlas)
    spriteRenderer->sprite = spriteAtlas->getSprite(std::to_string(countSprite));
}

void ConnectionWeakAnimation::start() {
  countSprite = min;
  show();
}

void ConnectionWeakAnimation::update() {
  if (++countFrame < targetFrame) return;
  countFrame = 0;
  if (++countSprite > max) countSprite = min;
  show();
}

void ConnectionWeakAnimation::onDisable() {
  countFrame = 0;
  countSprite = min;
}
