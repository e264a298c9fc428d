#pragma once

#include "engine/core/Math.h"

// Arithmetic the value tweens need on every tweenable type (float, Vec2, Vec3, Color).
namespace qv::tweenvalue {

inline float add(float a, float b) {
  return a + b;
}
inline Vec2 add(Vec2 a, Vec2 b) {
  return a + b;
}
inline Vec3 add(Vec3 a, Vec3 b) {
  return a + b;
}
inline Color add(Color a, Color b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

inline float sub(float a, float b) {
  return a - b;
}
inline Vec2 sub(Vec2 a, Vec2 b) {
  return a - b;
}
inline Vec3 sub(Vec3 a, Vec3 b) {
  return a - b;
}
inline Color sub(Color a, Color b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

inline float scale(float a, float s) {
  return a * s;
}
inline Vec2 scale(Vec2 a, float s) {
  return a * s;
}
inline Vec3 scale(Vec3 a, float s) {
  return a * s;
}
inline Color scale(Color a, float s) {
  return {a.r * s, a.g * s, a.b * s, a.a * s};
}

// a + (b - a) * t, but exactly b at t == 1 (a + (b - a) can differ from b in floating point).
template <typename T>
T lerp(const T& a, const T& b, float t) {
  if (t == 1.f) return b;
  if (t == 0.f) return a;
  return add(a, scale(sub(b, a), t));
}

}  // namespace qv::tweenvalue
