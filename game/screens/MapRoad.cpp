#include "game/screens/MapRoad.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr int kSamplesPerSpan = 24;
constexpr float kPi = 3.14159265358979f;

qv::Vec2 catmullRom(qv::Vec2 p0, qv::Vec2 p1, qv::Vec2 p2, qv::Vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto axis = [&](float a, float b, float c, float d) {
    return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                   (-a + 3 * b - 3 * c + d) * t3);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

float length(qv::Vec2 a, qv::Vec2 b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::vector<MapRoad::Piece> MapRoad::Trail(const std::vector<qv::Vec2>& points, float spacing) {
  std::vector<Piece> pieces;
  if (points.size() < 2 || spacing <= 0) return pieces;
  // The curve, finely sampled.
  std::vector<qv::Vec2> line;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const qv::Vec2 p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
    const qv::Vec2 p3 = points[i + 2 < n ? i + 2 : n - 1];
    for (int k = 0; k < kSamplesPerSpan; ++k)
      line.push_back(catmullRom(p0, p1, p2, p3, float(k) / kSamplesPerSpan));
  }
  line.push_back(points.back());
  // Walked by arc length.
  float total = 0;
  for (std::size_t i = 1; i < line.size(); ++i)
    total += length(line[i - 1], line[i]);
  const int steps = std::max(1, static_cast<int>(std::ceil(total / spacing)));
  const float step = total / static_cast<float>(steps);
  std::size_t at = 1;
  float walked = 0;  // arc length up to line[at - 1]
  for (int s = 0; s <= steps; ++s) {
    const float want = std::min(total, step * static_cast<float>(s));
    while (at + 1 < line.size() && walked + length(line[at - 1], line[at]) < want) {
      walked += length(line[at - 1], line[at]);
      ++at;
    }
    const qv::Vec2 a = line[at - 1], b = line[at];
    const float span = length(a, b);
    const float f = span > 0 ? std::clamp((want - walked) / span, 0.0f, 1.0f) : 0.0f;
    Piece piece;
    piece.position = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    piece.degrees = std::atan2(b.y - a.y, b.x - a.x) * 180.0f / kPi;
    pieces.push_back(piece);
  }
  return pieces;
}

void MapRoad::Lay(const std::vector<qv::Vec2>& points, std::shared_ptr<qv::Sprite> surface,
                  std::shared_ptr<qv::Sprite> verge) {
  for (int i = transform().childCount() - 1; i >= 0; --i) {
    qv::GameObject* old = transform().child(i)->gameObject();
    old->setActive(false);
    qv::destroy(old);
  }
  pieces_ = 0;
  if (!surface || !verge) return;
  // Pieces twice as long as wide, one width apart: each stretch of road is covered twice, so
  // bends stay round.
  const std::vector<Piece> trail = Trail(points, kWidth);
  auto lay = [&](const std::shared_ptr<qv::Sprite>& sprite, float width, int order,
                 const char* name) {
    const qv::Vec2 size = sprite->worldSize();
    if (size.x <= 0 || size.y <= 0) return;
    for (const Piece& p : trail) {
      qv::GameObject* go = qv::GameObject::create(name, &transform());
      go->transform().setLocalPosition({p.position.x, p.position.y, 0});
      go->transform().setLocalEulerAngles({0, 0, p.degrees});
      go->transform().setLocalScale({2 * width / size.x, width / size.y, 1});
      auto* r = go->addComponent<qv::SpriteRenderer>();
      r->sprite = sprite;
      r->setSortingOrder(order);
      ++pieces_;
    }
  };
  lay(verge, kVergeWidth, kVergeOrder, "Verge");
  lay(surface, kWidth, kSurfaceOrder, "Road");
}
