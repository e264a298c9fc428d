#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace qv {
class Sprite;
}  // namespace qv

// The road over a map page from node to node: a smooth curve through the page's map points
// (and on to the next page's first), drawn as straight stretches of the content's road picture
// (a cross-section: verge, surface, verge) with a round joint (the same cross-section, turned
// round) under every bend. Its object sits on the page, in map units; the map lays it again
// whenever it builds its nodes, so the road follows the points.
class MapRoad : public qv::Component {
 public:
  // Width of the road, verges included (map units), and how far a straight stretch may stray
  // from the curve.
  static constexpr float kWidth = 70.0f;
  static constexpr float kTolerance = 4.0f;
  static constexpr int kStretchOrder = -7;
  static constexpr int kJointOrder = -8;

  // The curve (Catmull-Rom through the points) as a line of straight stretches that keeps
  // within `tolerance` of it: its corners, the first point first and the last point last.
  // Only the spans from point `first` to point `last` (indices; -1: the last point) are made
  // into the line, the points around them still bending the curve (so a road laid in parts
  // joins smoothly).
  static std::vector<qv::Vec2> Line(const std::vector<qv::Vec2>& points, float tolerance,
                                    int first = 0, int last = -1);

  // Lays the road through these points (the object's own units), between points `first` and
  // `last` as Line has them, replacing the last one; without the pictures nothing is laid.
  void Lay(const std::vector<qv::Vec2>& points, std::shared_ptr<qv::Sprite> stretch,
           std::shared_ptr<qv::Sprite> joint, int first = 0, int last = -1);
  int PieceCount() const { return pieces_; }

 private:
  int pieces_ = 0;
};
