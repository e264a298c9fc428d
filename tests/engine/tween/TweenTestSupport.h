#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tweens.h"

namespace qv::testing {

// Something tweens can act on, with a liveness token like an engine object's.
struct Box {
  float x = 0;
  Vec3 v;
  Color c;
};

class TweenFixture : public ::testing::Test {
 protected:
  void SetUp() override { manager().clear(); }
  void TearDown() override { manager().clear(); }

  static TweenManager& manager() { return TweenManager::global(); }

  // Frames of dt game seconds; real time runs at `unscaled` per frame (dt when negative).
  static void step(float dt, int frames = 1, float unscaled = -1) {
    for (int i = 0; i < frames; ++i)
      manager().update(dt, unscaled < 0 ? dt : unscaled);
  }

  TweenHandle tweenX(float end, float duration) {
    Box* b = box.get();  // raw on purpose: the tween must not call it once the box is gone
    return tween::to([b] { return b->x; }, [b](const float& x) { b->x = x; }, end, duration, box);
  }
  TweenHandle tweenV(Vec3 end, float duration) {
    Box* b = box.get();
    return tween::to([b] { return b->v; }, [b](const Vec3& v) { b->v = v; }, end, duration, box);
  }

  // Records named events in order.
  Tween::Callback log(std::string name) {
    return [this, name] { events.push_back(name); };
  }

  std::shared_ptr<Box> box = std::make_shared<Box>();
  std::vector<std::string> events;
};

}  // namespace qv::testing
