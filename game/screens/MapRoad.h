#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {
class Sprite;
}  // namespace qv

// The road over a map page from node to node: a smooth curve through the page's map points
// (and on to the next page's first), laid with round-ended pieces of the content's road
// picture, the darker verge under the surface. Its object sits on the page, in map units;
// the map lays it again whenever it builds its nodes, so the road follows the points.
class MapRoad : public qv::Component {
 public:
  // Width of the road's surface and of its verge (map units).
  static constexpr float kWidth = 56.0f;
  static constexpr float kVergeWidth = 72.0f;
  static constexpr int kSurfaceOrder = -7;
  static constexpr int kVergeOrder = -8;

  struct Piece {
    qv::Vec2 position;
    float degrees = 0;  // direction of the road there
  };
  // Places along a Catmull-Rom curve through the points, `spacing` apart, each with the
  // curve's direction; the first at the first point, the last at the last.
  static std::vector<Piece> Trail(const std::vector<qv::Vec2>& points, float spacing);

  // Lays the road through these points (the object's own units), replacing the last one;
  // without the pictures nothing is laid.
  void Lay(const std::vector<qv::Vec2>& points, std::shared_ptr<qv::Sprite> surface,
           std::shared_ptr<qv::Sprite> verge);
  int PieceCount() const { return pieces_; }

 private:
  int pieces_ = 0;
};
