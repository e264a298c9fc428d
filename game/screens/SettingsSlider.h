#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace qv {
class Image;
class RectTransform;
}  // namespace qv

// A horizontal slider of whole values 0..kMax on the interface: a track, a fill from its left
// end to the value and a knob there. A press on the track jumps to the pointer, a drag follows
// it; onChanged hears every new value while the pointer moves (final false) and once more when
// it lets go (final true), so a caller can store the value once per gesture.
class SettingsSlider : public qv::Component,
                       public qv::IPointerDownHandler,
                       public qv::IDragHandler,
                       public qv::IPointerUpHandler {
 public:
  static constexpr int32_t kMax = 100;

  qv::Image* fill = nullptr;          // Filled horizontally (fillAmount = value / kMax)
  qv::RectTransform* knob = nullptr;  // moved along the track
  std::function<void(int32_t value, bool final)> onChanged;

  int32_t Value() const { return value_; }
  // Sets the value shown (clamped) without telling onChanged.
  void SetValue(int32_t value);
  // The value at a screen position (pixels, bottom-left origin) over the track as last laid out.
  int32_t ValueAt(float screenX) const;

  void onPointerDown(const qv::PointerEventData& data) override;
  void onDrag(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;

 private:
  void moveTo(float screenX, bool final);
  void show();

  int32_t value_ = kMax;
};
