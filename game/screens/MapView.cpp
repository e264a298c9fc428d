/*
 * Slides a map page's background sideways between x = 0 and x = deltaSize, and reports the page as
 * not clickable while its lock overlay is active. Each move calls recordBack first, so it also
 * works before start.
 */
#include "game/screens/MapView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

void MapView::start() {
  recordBack();
}

// Only the first call with a background measures, ahead of any move, so localPosition keeps the
// original placement.
void MapView::recordBack() {
  if (recorded_ || !backImage) return;
  recorded_ = true;
  const qv::Vec3 p = backImage->localPosition();
  localPosition = {p.x, p.y};
  // The picture's own width when it has one; otherwise the width set with the page.
  if (auto* sprite = backImage->gameObject()->getComponent<qv::SpriteRenderer>();
      sprite && sprite->sprite) {
    // Converts world width to the parent's units: 20 wide at world scale 2 and local scale 1 gives
    // 10.
    const float width =
        sprite->bounds().w / std::max(1e-6f, backImage->lossyScale().x) * backImage->localScale().x;
    if (width > 0) deltaSize = width;
  }
}

void MapView::UpdatePosition(float percent) {
  if (!backImage) return;
  recordBack();
  const qv::Vec3 p = backImage->localPosition();
  backImage->setLocalPosition({deltaSize * percent, p.y, p.z});
}

void MapView::VisibleMask(bool isShow) {
  if (gameObjectMask) gameObjectMask->setActive(isShow);
}

bool MapView::CanClick() const {
  return !gameObjectMask || !gameObjectMask->activeSelf();
}

void MapView::SetBackImageByLeft() {
  if (!backImage) return;
  recordBack();
  const qv::Vec3 p = backImage->localPosition();
  backImage->setLocalPosition({deltaSize, p.y, p.z});
}

void MapView::SetBackImageByRight() {
  if (!backImage) return;
  recordBack();
  const qv::Vec3 p = backImage->localPosition();
  backImage->setLocalPosition({0.0f, p.y, p.z});
}
