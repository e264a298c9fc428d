/*
 * Shakes a value by walking through a list of offsets drawn once. captureStart stores the origin
 * and fills offsets_, with zero at both ends; render interpolates between neighbouring offsets and
 * adds the origin. The loop number is ignored, so later loops repeat the same shake.
 */
#include "engine/tween/ShakeTween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"

namespace qv {

ShakeTween::ShakeTween(Getter getter, Setter setter, float duration, ShakeOptions options,
                       std::weak_ptr<void> target, bool hasTarget)
    : Tween(duration, std::move(target), hasTarget),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      options_(options) {
  assert(getter_ && setter_);
  // Linear progress spends equal time between shake points.
  setEase(Ease::Linear);
}

void ShakeTween::captureStart() {
  if (startCaptured_) return;
  startCaptured_ = true;
  origin_ = getter_();
  // At least 2 steps, so that one non-zero offset exists even for a very short shake. A vibrato of
  // 10 over 0.5 s gives 5 steps and 6 offsets.
  int count = std::max(2, static_cast<int>(std::lround(options_.vibrato * duration(false))));
  float randomness = std::clamp(options_.randomness, 0.f, 180.f);
  Random& random = Random::visual();
  offsets_.assign(static_cast<size_t>(count) + 1, Vec3{});
  // Each direction roughly reverses the previous one; randomness bends the reversal.
  float angle = random.rangeFloat(0, 360);
  const Vec3 s = options_.strength;
  for (int i = 1; i < count; ++i) {
    // With 5 steps the fading amplitudes are 0.8, 0.6, 0.4 and 0.2.
    float amplitude = options_.fadeOut ? 1 - static_cast<float>(i) / count : 1.f;
    float rad = angle * std::numbers::pi_v<float> / 180;
    float c = std::cos(rad);
    offsets_[i] = Vec3{c * s.x, std::sin(rad) * s.y, c * s.z} * amplitude;
    // As randomness is at most 180, the sum never drops below 0 and the angle stays in 0..360.
    angle = std::fmod(angle + 180 + random.rangeFloat(-randomness, randomness), 360.f);
  }
}

void ShakeTween::render(float eased, float /*linear*/, int /*loop*/) {
  if (eased >= 1 || eased <= 0 || offsets_.size() < 2) {
    setter_(origin_);  // exactly back where it started
    return;
  }
  float pos = eased * static_cast<float>(offsets_.size() - 1);
  // The cap keeps i + 1 inside the list if pos rounds up to the last index. With 6 offsets, eased
  // 0.5 gives pos 2.5, halfway between offsets 2 and 3.
  size_t i = std::min(static_cast<size_t>(pos), offsets_.size() - 2);
  float f = pos - static_cast<float>(i);
  Vec3 v = origin_ + offsets_[i] + (offsets_[i + 1] - offsets_[i]) * f;
  if (options_.snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
  setter_(v);
}

}  // namespace qv
