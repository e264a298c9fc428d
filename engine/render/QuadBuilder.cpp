/*
 * Turns sprites, rectangles, lines and sliced sprites into quads for the render queue. Shapes are
 * laid out in local units around a pivot or centre and pass through Placement::apply, except
 * lines, which are built straight in world space. Corners run top-left, top-right, bottom-right,
 * bottom-left, and setUvs fills texture coordinates in that same order, so the two must change
 * together.
 */
#include "engine/render/QuadBuilder.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

void setUvs(RenderQueue::Quad& q, const Sprite& s, float u0, float v0, float u1, float v1) {
  // u0..u1, v0..v1 are fractions of the frame; v counted down from the frame's top edge.
  const Texture* t = s.texture.get();
  // With no texture the divisor is 1, which avoids a null access.
  float tw = t ? float(t->width()) : 1.f, th = t ? float(t->height()) : 1.f;
  // A 16 pixel wide frame at x = 32 in a 64 pixel texture maps u 0..1 to 0.5..0.75.
  float x0 = (float(s.x) + u0 * float(s.w)) / tw, x1 = (float(s.x) + u1 * float(s.w)) / tw;
  float y0 = (float(s.y) + v0 * float(s.h)) / th, y1 = (float(s.y) + v1 * float(s.h)) / th;
  q.uvs[0] = {x0, y0};
  q.uvs[1] = {x1, y0};
  q.uvs[2] = {x1, y1};
  q.uvs[3] = {x0, y1};
}

}  // namespace

Vec2 Placement::apply(Vec2 local) const {
  // The axes already hold rotation, scale and shear, so the rotation and scale fields are ignored
  // here.
  if (useAxes) return position + axisX * local.x + axisY * local.y;
  // Scale comes before rotation so that an uneven scale stretches along the local axes, not the
  // world ones.
  Vec2 s{local.x * scale.x, local.y * scale.y};
  if (rotation == 0) return position + s;
  float r = rotation * kDegToRad;
  float c = std::cos(r), sn = std::sin(r);
  return position + Vec2{s.x * c - s.y * sn, s.x * sn + s.y * c};
}

RenderQueue::Quad QuadBuilder::sprite(const Sprite& s, const Placement& at, Color tint, bool flipX,
                                      bool flipY) {
  RenderQueue::Quad q;
  q.texture = s.texture.get();
  q.tint = tint;
  Vec2 size = s.worldSize();
  // The pivot is a fraction of the size from the bottom-left: pivot (0.5, 0) on a 2 x 4 sprite
  // gives x from -1 to 1 and y from 0 to 4.
  float left = -s.pivot.x * size.x, right = left + size.x;
  float bottom = -s.pivot.y * size.y, top = bottom + size.y;
  // Mirroring about the pivot: the picture's left edge goes where its right edge was.
  if (flipX) {
    left = -left;
    right = -right;
  }
  if (flipY) {
    bottom = -bottom;
    top = -top;
  }
  // After a flip, corner 0 is still the picture's top-left, only at a mirrored place, so the
  // texture coordinates need no change.
  q.corners[0] = at.apply({left, top});
  q.corners[1] = at.apply({right, top});
  q.corners[2] = at.apply({right, bottom});
  q.corners[3] = at.apply({left, bottom});
  setUvs(q, s, 0, 0, 1, 1);
  return q;
}

RenderQueue::Quad QuadBuilder::solid(Vec2 size, const Placement& at, Color tint) {
  RenderQueue::Quad q;
  q.tint = tint;
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  q.corners[0] = at.apply({-hx, hy});
  q.corners[1] = at.apply({hx, hy});
  q.corners[2] = at.apply({hx, -hy});
  q.corners[3] = at.apply({-hx, -hy});
  return q;
}

void QuadBuilder::line(Vec2 a, Vec2 b, float width, const Sprite* texture, float tilesPerUnit,
                       float offset, Color tint, std::vector<RenderQueue::Quad>& out) {
  Vec2 d = b - a;
  float length = d.length();
  if (length <= 0 || width <= 0) return;
  Vec2 dir = d / length;
  // Half the width, at right angles to the line. For a line running right it points up, which puts
  // corner 0 above a.
  Vec2 n{-dir.y * width * 0.5f, dir.x * width * 0.5f};
  auto piece = [&](float t0, float t1, float u0, float u1) {
    RenderQueue::Quad q;
    q.tint = tint;
    Vec2 p0 = a + dir * t0, p1 = a + dir * t1;
    q.corners[0] = p0 + n;
    q.corners[1] = p1 + n;
    q.corners[2] = p1 - n;
    q.corners[3] = p0 - n;
    if (texture) {
      q.texture = texture->texture.get();
      setUvs(q, *texture, u0, 0, u1, 1);
    }
    out.push_back(q);
  };
  if (!texture || tilesPerUnit <= 0) {
    piece(0, length, 0, 1);
    return;
  }
  // u runs from offset at a to offset + length * tilesPerUnit at b; cut at whole numbers.
  float u = offset - std::floor(offset);
  float t = 0;
  float tileLength = 1.f / tilesPerUnit;
  for (int pieces = 0; t < length && pieces < kMaxLinePieces; ++pieces) {
    // With length 2.5, one tile per unit and offset 0.25, the cuts fall at 0.75 and 1.75: the
    // pieces carry u 0.25..1, 0..1 and 0..0.75.
    float t1 = std::min(length, t + (1.f - u) * tileLength);
    // The last piece allowed runs on to b, so a very long line keeps its full length; the cap on
    // u1 then stretches one repeat over the remainder.
    if (pieces == kMaxLinePieces - 1) t1 = length;
    float u1 = u + (t1 - t) / tileLength;
    piece(t, t1, u, std::min(u1, 1.f));
    t = t1;
    u = 0;
  }
}

void QuadBuilder::sliced(const Sprite& s, Vec2 size, const Placement& at, Color tint,
                         std::vector<RenderQueue::Quad>& out) {
  float ppu = s.pixelsPerUnit;
  // Border widths in world units, shrunk together when the size is smaller than the borders.
  float bl = float(s.borderLeft) / ppu, br = float(s.borderRight) / ppu;
  float bt = float(s.borderTop) / ppu, bb = float(s.borderBottom) / ppu;
  // Borders of 3 and 1 on a width of 2 give k = 0.5, so they become 1.5 and 0.5 and meet with no
  // centre left.
  if (bl + br > size.x && bl + br > 0) {
    float k = size.x / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bt + bb > size.y && bt + bb > 0) {
    float k = size.y / (bt + bb);
    bt *= k;
    bb *= k;
  }
  float left = -s.pivot.x * size.x, bottom = -s.pivot.y * size.y;
  float xs[4] = {left, left + bl, left + size.x - br, left + size.x};
  float ys[4] = {bottom + size.y, bottom + size.y - bt, bottom + bb, bottom};  // top to bottom
  // These fractions use the unshrunk borders, so a shrunk border still shows its whole strip of
  // the picture, squeezed.
  float us[4] = {0, float(s.borderLeft) / float(s.w), 1 - float(s.borderRight) / float(s.w), 1};
  float vs[4] = {0, float(s.borderTop) / float(s.h), 1 - float(s.borderBottom) / float(s.h), 1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // ys falls from top to bottom, hence the reversed test. A missing border or an empty centre
      // adds no quad.
      if (xs[col + 1] <= xs[col] || ys[row + 1] >= ys[row]) continue;
      RenderQueue::Quad q;
      q.texture = s.texture.get();
      q.tint = tint;
      q.corners[0] = at.apply({xs[col], ys[row]});
      q.corners[1] = at.apply({xs[col + 1], ys[row]});
      q.corners[2] = at.apply({xs[col + 1], ys[row + 1]});
      q.corners[3] = at.apply({xs[col], ys[row + 1]});
      setUvs(q, s, us[col], vs[row], us[col + 1], vs[row + 1]);
      out.push_back(q);
    }
  }
}

}  // namespace qv
