/*
 * Drives a vector along a path or shakes it about its start, and checks where it is between frames
 * and at the end. The fixture's helpers bind both kinds of tween to the vector in the shared box;
 * each case then advances time by hand with step and reads the box. End values are compared
 * exactly, because a path has to land on its last point and a shake on its origin without rounding
 * error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TweenTestSupport.h"
#include "engine/core/Random.h"

namespace {

using qv::Ease;
using qv::ShakeOptions;
using qv::Vec3;
namespace tween = qv::tween;

class PathShakeTest : public qv::testing::TweenFixture {
 protected:
  qv::TweenHandle pathV(std::vector<Vec3> points, float duration) {
    // The lambdas hold a raw pointer, so they don't keep the box alive; box itself is passed as
    // the target whose life the tween follows.
    auto* b = box.get();
    return tween::path([b] { return b->v; }, [b](const Vec3& v) { b->v = v; }, std::move(points),
                       duration, box);
  }
  qv::TweenHandle shakeV(float duration, const ShakeOptions& options) {
    auto* b = box.get();
    return tween::shake([b] { return b->v; }, [b](const Vec3& v) { b->v = v; }, duration, options,
                        box);
  }
};

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(PathShakeTest, PathSplitsItsTimeByLength) {
  // From (0,0): 1 unit right, then 3 up: a quarter of the time for the first leg.
  pathV({{1, 0, 0}, {1, 3, 0}}, 4).setEase(Ease::Linear);
  step(0.5f);
  expectNear(box->v, {0.5f, 0, 0});
  step(0.5f);
  expectNear(box->v, {1, 0, 0});
  step(1);
  expectNear(box->v, {1, 1, 0});
  step(2);
  EXPECT_EQ(box->v, (Vec3{1, 3, 0}));
}

TEST_F(PathShakeTest, RelativePathAndRepeatedPoints) {
  box->v = {10, 10, 0};
  // The points are offsets from the start (10,10,0), so the stops are (10,9), (10,9) again and
  // (12,9). The legs are 1, 0 and 2 long: the repeated point takes no time, and at 2 s the value
  // is halfway along the last leg.
  pathV({{0, -1, 0}, {0, -1, 0}, {2, -1, 0}}, 3).setEase(Ease::Linear).setRelative();
  step(1);
  expectNear(box->v, {10, 9, 0});
  step(1);
  expectNear(box->v, {11, 9, 0});
  step(1);
  EXPECT_EQ(box->v, (Vec3{12, 9, 0}));
}

TEST_F(PathShakeTest, ShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
  struct Case {
    const char* what;
    float duration;
    ShakeOptions options;
  };
  const Case cases[] = {
      {"boss death", 1, {{0.2f, 0.2f, 0}, 20, 90, false, true}},
      {"wide, no fade, no randomness", 0.5f, {{1, 0.5f, 0}, 10, 0, false, false}},
      {"rotation about z, full randomness", 0.3f, {{0, 0, 30}, 30, 180, false, true}},
  };
  // A fixed seed makes the draws repeatable, so the minimum reach checked below can't fail by
  // chance. It is set once, before the loop.
  qv::Random::seedAll(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager().clear();
    const Vec3 origin{3, -2, 1};
    box->v = origin;
    const Vec3 s = c.options.strength;
    auto h = shakeV(c.duration, c.options);
    const float dt = 1 / 120.f;
    // One shake point is 1/points of the duration. In the first case that is 1/20, so halfway
    // through, the reach is 1 - 0.5 + 0.05 = 0.55 and x may be at most 0.11 away.
    const int points = std::max(2, static_cast<int>(std::lround(c.options.vibrato * c.duration)));
    Vec3 largest;
    for (float t = dt; h.isActive(); t += dt) {
      step(dt);
      if (!h.isActive()) break;
      Vec3 d = box->v - origin;
      // With fade-out the reach shrinks with time (one shake point of slack).
      float reach = c.options.fadeOut ? std::min(1.f, 1 - t / c.duration + 1.f / points) : 1.f;
      EXPECT_LE(std::abs(d.x), s.x * reach + 1e-4f);
      EXPECT_LE(std::abs(d.y), s.y * reach + 1e-4f);
      EXPECT_LE(std::abs(d.z), s.z * reach + 1e-4f);
      largest = {std::max(largest.x, std::abs(d.x)), std::max(largest.y, std::abs(d.y)),
                 std::max(largest.z, std::abs(d.z))};
    }
    EXPECT_EQ(box->v, origin);
    // It really shakes: each strong axis gets well away from the origin.
    EXPECT_GE(largest.x + largest.y + largest.z, 0.3f * (s.x + s.y + s.z));
  }
}

TEST_F(PathShakeTest, SnappedShakeWritesWholeNumbers) {
  box->v = {10, 20, 0};
  auto h = shakeV(0.5f, {{3, 3, 0}, 10, 90, true, false});
  while (h.isActive()) {
    step(1 / 60.f);
    EXPECT_EQ(box->v.x, std::round(box->v.x));
    EXPECT_EQ(box->v.y, std::round(box->v.y));
  }
  EXPECT_EQ(box->v, (Vec3{10, 20, 0}));
}

TEST_F(PathShakeTest, ShakeDrawsFromTheVisualStreamOnly) {
  auto run = [&] {
    qv::Random::seedAll(99);
    box->v = {};
    shakeV(0.2f, {{1, 1, 0}, 20, 90, false, false});
    step(0.05f);
    return box->v;
  };
  Vec3 first = run();
  // The shake has run only 0.05 of its 0.2 s and would go on writing the same vector beside the
  // next one.
  manager().clear();
  EXPECT_EQ(run(), first);
  // A board draw made before must not change what the shake does.
  manager().clear();
  qv::Random::seedAll(99);
  // If the shake shared this stream, the extra draw would shift its numbers and the exact
  // comparison below would fail.
  qv::Random::board().rangeInclusive(0, 100);
  box->v = {};
  shakeV(0.2f, {{1, 1, 0}, 20, 90, false, false});
  step(0.05f);
  EXPECT_EQ(box->v, first);
}

}  // namespace
