/*
 * Turns a list of map points into road pieces. Line samples a smooth curve through the points,
 * then thins the samples to as few corners as its greedy walk finds within the tolerance. Lay
 * clears the object's children, calls Line, and creates a sprite object for each corner and each
 * stretch of non-zero length.
 */
#include "game/screens/MapRoad.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr int kSamplesPerSpan = 32;
constexpr float kPi = 3.14159265358979f;

// Gives p1 at t = 0 and p2 at t = 1. The outer points only set the slopes there, (p2 - p0) / 2 and
// (p3 - p1) / 2, so neighbouring spans meet without a kink.
qv::Vec2 catmullRom(qv::Vec2 p0, qv::Vec2 p1, qv::Vec2 p2, qv::Vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto axis = [&](float a, float b, float c, float d) {
    return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                   (-a + 3 * b - 3 * c + d) * t3);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

// Distance from p to the segment a-b.
float toSegment(qv::Vec2 p, qv::Vec2 a, qv::Vec2 b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // The nearest spot as a fraction of a-b, clamped so that a point past an end is measured to that
  // end. A zero-length segment uses a, avoiding a division by zero.
  const float t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

}  // namespace

std::vector<qv::Vec2> MapRoad::Line(const std::vector<qv::Vec2>& points, float tolerance, int first,
                                    int last) {
  const int count = static_cast<int>(points.size());
  // Out-of-range indices are pulled in: with 5 points, first -2 and last 9 become 0 and 4. A range
  // without a span gives an empty line.
  if (last < 0) last = count - 1;
  first = std::max(0, first);
  last = std::min(last, count - 1);
  if (count < 2 || last <= first) return {};
  // The curve, finely sampled.
  std::vector<qv::Vec2> curve;
  const std::size_t n = points.size();
  for (std::size_t i = std::size_t(first); i < std::size_t(last); ++i) {
    const qv::Vec2 p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
    const qv::Vec2 p3 = points[i + 2 < n ? i + 2 : n - 1];
    // Stops short of t = 1, which is the next span's t = 0, so no sample is doubled. Two spans
    // give 64 samples, plus the end point added after the loop.
    for (int k = 0; k < kSamplesPerSpan; ++k)
      curve.push_back(catmullRom(p0, p1, p2, p3, float(k) / kSamplesPerSpan));
  }
  curve.push_back(points[std::size_t(last)]);
  // Straight stretches, each as long as it keeps within the tolerance of the curve it replaces.
  std::vector<qv::Vec2> line{curve.front()};
  std::size_t from = 0;
  while (from + 1 < curve.size()) {
    std::size_t to = from + 1;
    while (to + 1 < curve.size()) {
      bool fits = true;
      // The chord turns with each new end, so all skipped samples are measured again, not just the
      // newest.
      for (std::size_t k = from + 1; k <= to && fits; ++k)
        fits = toSegment(curve[k], curve[from], curve[to + 1]) <= tolerance;
      if (!fits) break;
      ++to;
    }
    line.push_back(curve[to]);
    from = to;
  }
  return line;
}

void MapRoad::Lay(const std::vector<qv::Vec2>& points, std::shared_ptr<qv::Sprite> stretch,
                  std::shared_ptr<qv::Sprite> joint, int first, int last) {
  // Counting down keeps the remaining indices valid if a child leaves the list at once. Every
  // child goes, so nothing else should be parented here.
  for (int i = transform().childCount() - 1; i >= 0; --i) {
    qv::GameObject* old = transform().child(i)->gameObject();
    old->setActive(false);
    qv::destroy(old);
  }
  pieces_ = 0;
  if (!stretch || !joint) return;
  const qv::Vec2 stretchSize = stretch->worldSize(), jointSize = joint->worldSize();
  if (stretchSize.x <= 0 || stretchSize.y <= 0 || jointSize.x <= 0 || jointSize.y <= 0) return;
  const std::vector<qv::Vec2> line = Line(points, kTolerance, first, last);
  auto piece = [&](const char* name, const std::shared_ptr<qv::Sprite>& sprite, qv::Vec2 at,
                   float degrees, qv::Vec2 scale, int order) {
    qv::GameObject* go = qv::GameObject::create(name, &transform());
    go->transform().setLocalPosition({at.x, at.y, 0});
    go->transform().setLocalEulerAngles({0, 0, degrees});
    go->transform().setLocalScale({scale.x, scale.y, 1});
    auto* r = go->addComponent<qv::SpriteRenderer>();
    r->sprite = sprite;
    r->setSortingOrder(order);
    ++pieces_;
  };
  // Round joints at the corners (and ends), under the straight stretches.
  for (std::size_t i = 0; i < line.size(); ++i)
    piece("Joint", joint, line[i], 0, {kWidth / jointSize.x, kWidth / jointSize.y}, kJointOrder);
  // Each stretch is centred between its corners and scaled to their distance: from (0, 0) to (30,
  // 40) it sits at (15, 20), 50 long, turned about 53 degrees.
  for (std::size_t i = 1; i < line.size(); ++i) {
    const qv::Vec2 a = line[i - 1], b = line[i];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0) continue;
    piece("Road", stretch, {(a.x + b.x) / 2, (a.y + b.y) / 2},
          std::atan2(b.y - a.y, b.x - a.x) * 180.0f / kPi,
          {length / stretchSize.x, kWidth / stretchSize.y}, kStretchOrder);
  }
}
