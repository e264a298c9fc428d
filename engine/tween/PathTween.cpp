/*
 * Plays a point along a polyline whose corners are fixed when the tween starts. captureStart reads
 * the current value and builds the points with their running lengths; render asks pointAt for the
 * place matching the eased progress and passes it to the setter.
 */
#include "engine/tween/PathTween.h"

#include <cassert>

namespace qv {

PathTween::PathTween(Getter getter, Setter setter, std::vector<Vec3> waypoints, float duration,
                     std::weak_ptr<void> target, bool hasTarget)
    : Tween(duration, std::move(target), hasTarget),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      waypoints_(std::move(waypoints)) {
  assert(getter_ && setter_);
}

void PathTween::captureStart() {
  // resetPlayHead leaves this flag set, so a replay keeps the first start point.
  if (startCaptured_) return;
  startCaptured_ = true;
  Vec3 start = getter_();
  points_.clear();
  points_.push_back(start);
  for (const Vec3& w : waypoints_)
    points_.push_back(relative_ ? start + w : w);
  cumulative_.assign(1, 0.f);
  for (size_t i = 1; i < points_.size(); ++i) {
    cumulative_.push_back(cumulative_.back() + Vec3::distance(points_[i - 1], points_[i]));
  }
}

Vec3 PathTween::pointAt(float e) const {
  if (points_.empty()) return {};
  if (e == 1.f || points_.size() == 1) return e == 0.f ? points_.front() : points_.back();
  float total = cumulative_.back();
  if (total <= 0) return e < 1 ? points_.front() : points_.back();
  float dist = e * total;
  // The segment holding dist; overshooting eases run on along the first or last segment.
  size_t k = 1;
  // With segment lengths 3 and 1, cumulative_ is 0, 3, 4; e = 0.875 gives dist 3.5, so k = 2 and f
  // = 0.5.
  while (k + 1 < points_.size() && cumulative_[k] < dist)
    ++k;
  float segment = cumulative_[k] - cumulative_[k - 1];
  // Doubled points at either end can select a segment of no length, which must not become a
  // divisor.
  if (segment <= 0) return points_[k];
  float f = (dist - cumulative_[k - 1]) / segment;
  return points_[k - 1] + (points_[k] - points_[k - 1]) * f;
}

void PathTween::render(float eased, float /*linear*/, int loop) {
  Vec3 p = pointAt(eased);
  // Loop 2 of a path from 0 to 5 is shifted by 10.
  if (loop > 0 && loopType() == LoopType::Incremental && !points_.empty()) {
    p += (points_.back() - points_.front()) * static_cast<float>(loop);
  }
  setter_(p);
}

}  // namespace qv
