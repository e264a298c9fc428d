/*
 * Turns pointer positions on a track into whole values and draws them. Press, drag and release all
 * go through moveTo, which computes the value, redraws and reports it; SetValue only clamps and
 * redraws.
 */
#include "game/screens/SettingsSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {
// Output pixels per canvas unit of the canvas the object is on (1 when it is on none).
float canvasScale(const qv::GameObject* go) {
  for (const qv::Transform* t = &go->transform(); t; t = t->parent())
    if (const auto* canvas = t->gameObject()->getComponent<qv::Canvas>())
      return canvas->scaleFactor(qv::Canvas::screenWidth(), qv::Canvas::screenHeight());
  return 1;
}
}  // namespace

void SettingsSlider::SetValue(int32_t value) {
  value_ = std::clamp(value, 0, kMax);
  show();
}

int32_t SettingsSlider::ValueAt(float screenX) const {
  const auto* rect = gameObject()->getComponent<qv::RectTransform>();
  if (!rect || rect->canvasRect().w <= 0) return value_;  // not laid out yet
  const qv::Rect r = rect->canvasRect();
  // The track's rectangle is in canvas units, so pixels are converted first. At scale 2, with the
  // track starting at 100 and 480 wide, pixel 680 becomes 340, half way, which is value 50.
  const float x = screenX / canvasScale(gameObject());
  const float t = std::clamp((x - r.x) / r.w, 0.0f, 1.0f);
  return static_cast<int32_t>(std::lround(t * kMax));
}

void SettingsSlider::moveTo(float screenX, bool final) {
  const int32_t value = ValueAt(screenX);
  const bool changed = value != value_;
  value_ = value;
  show();
  // Moves within the same value stay silent, but a release reports even an unchanged value, as
  // callers wait for final.
  if (onChanged && (changed || final)) onChanged(value_, final);
}

void SettingsSlider::onPointerDown(const qv::PointerEventData& data) {
  moveTo(data.position.x, false);
}

void SettingsSlider::onDrag(const qv::PointerEventData& data) {
  moveTo(data.position.x, false);
}

void SettingsSlider::onPointerUp(const qv::PointerEventData& data) {
  moveTo(data.position.x, true);
}

void SettingsSlider::show() {
  const float t = static_cast<float>(value_) / kMax;
  if (fill) fill->fillAmount = t;
  // The knob travels the track's width less its own: on a 480 track a 64 wide knob runs from -208
  // to 208.
  const auto* rect = gameObject()->getComponent<qv::RectTransform>();
  // The knob stays on the track at both ends.
  if (knob && rect)
    knob->anchoredPosition.x = (t - 0.5f) * std::max(0.0f, rect->sizeDelta.x - knob->sizeDelta.x);
}
