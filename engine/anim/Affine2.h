#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace qv {

// 2D affine transform: [a c tx; b d ty]. Bones compose these from parent to child.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // translate(x, y) * rotate(degrees) * scale(sx, sy)
  static Affine2 fromTrs(float x, float y, float degrees, float sx, float sy) {
    float r = degrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 translation() const { return {tx, ty}; }
  // Rotation of the x axis, in degrees.
  float rotationDegrees() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
};

}  // namespace qv
