#include "game/services/MaskHandleEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"

namespace {
// The mask sprite is 20 x 20 pixels at 100 pixels per unit.
constexpr float kSpritePixels = 20.0f;
constexpr float kPixelsPerUnit = 100.0f;
constexpr float kWidthScale = 7680.0f;
}  // namespace

void MaskHandleEvent::ShowMask(std::function<void()> callback) {
  HandleEventCallback = std::move(callback);
  if (SpriteMask) SpriteMask->gameObject()->setActive(true);
}

void MaskHandleEvent::HideMask(bool forceHide) {
  if (forceHide) HandleEventCallback = nullptr;
  if (SpriteMask) SpriteMask->gameObject()->setActive(false);
  // Taken out before it runs: it usually closes the popup, which hides the mask again.
  if (auto callback = std::move(HandleEventCallback)) {
    HandleEventCallback = nullptr;
    callback();
  }
}

void MaskHandleEvent::InitMask(float sizeY) {
  if (!SpriteMask) return;
  const float scaleY = sizeY * kPixelsPerUnit / kSpritePixels;
  auto& t = SpriteMask->transform();
  t.setLocalScale({kWidthScale, scaleY, 1.0f});
  const qv::Vec3 p = t.localPosition();
  t.setLocalPosition({0.0f, -scaleY * kSpritePixels * 0.5f / kPixelsPerUnit, p.z});
}

void MaskHandleEvent::onPointerDown(const qv::PointerEventData&) {
  qv::Log::info("down ne handleevent");
  HideMask(false);
}
