#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Sprite.h"

namespace qv {

// A 2D placement: world position, rotation about z in degrees (counter-clockwise), scale; or, from
// a transform, the world images of its local x and y axes (which also carry shear).
struct Placement {
  Vec2 position;
  float rotation = 0;
  Vec2 scale{1, 1};
  bool useAxes = false;
  Vec2 axisX{1, 0}, axisY{0, 1};

  static Placement fromAxes(Vec2 origin, Vec2 axisX, Vec2 axisY) {
    Placement p;
    p.position = origin;
    p.useAxes = true;
    p.axisX = axisX;
    p.axisY = axisY;
    return p;
  }
  Vec2 apply(Vec2 local) const;
};

// Builds the world quads the renderers submit.
class QuadBuilder {
 public:
  // A sprite drawn at a placement; flips mirror it about its pivot.
  static RenderQueue::Quad sprite(const Sprite& sprite, const Placement& at, Color tint,
                                  bool flipX = false, bool flipY = false);
  // A rectangle of a plain colour, w x h world units centred on the placement.
  static RenderQueue::Quad solid(Vec2 size, const Placement& at, Color tint);

  // A straight line from a to b, width world units wide. With a texture, it repeats every
  // 1 / tilesPerUnit world units along the line, shifted by offset (in repeats; scrolling adds to
  // it). The line is cut at every repeat so that texture coordinates stay inside 0..1.
  static void line(Vec2 a, Vec2 b, float width, const Sprite* texture, float tilesPerUnit,
                   float offset, Color tint, std::vector<RenderQueue::Quad>& out);

  // The nine pieces of a sliced sprite stretched over size (world units) around its pivot.
  static void sliced(const Sprite& sprite, Vec2 size, const Placement& at, Color tint,
                     std::vector<RenderQueue::Quad>& out);

  // Longest run of pieces one line is cut into.
  static constexpr int kMaxLinePieces = 512;
};

}  // namespace qv
