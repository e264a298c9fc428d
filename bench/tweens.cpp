// Cost of the tween engine per frame: 500 running tweens of the kinds the game uses, and the
// churn of short tweens made and finished every frame. Prints figures; never fails on time.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tweens.h"

namespace {

struct Target {
  qv::Vec3 position;
  qv::Color color;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace qv;
  auto& manager = TweenManager::global();
  std::vector<std::shared_ptr<Target>> targets;
  for (int i = 0; i < 500; ++i)
    targets.push_back(std::make_shared<Target>());

  auto getPos = [](Target* t) { return [t] { return t->position; }; };
  auto setPos = [](Target* t) { return [t](const Vec3& v) { t->position = v; }; };
  for (int i = 0; i < 500; ++i) {
    Target* t = targets[i].get();
    switch (i % 5) {
      case 0:  // a looping move
        tween::to(getPos(t), setPos(t), {1, 2, 0}, 0.3f + i * 0.001f, targets[i])
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine);
        break;
      case 1:  // a looping fade
        tween::fade([t] { return t->color; }, [t](const Color& c) { t->color = c; }, 0, 0.5f,
                    targets[i])
            .setLoops(-1, LoopType::Yoyo);
        break;
      case 2:  // a fall path
        tween::path(getPos(t), setPos(t), {{0, -1, 0}, {0.5f, -2, 0}, {0.5f, -3, 0}}, 0.3f,
                    targets[i])
            .setEase(Ease::Linear)
            .setLoops(-1);
        break;
      case 3: {  // a pulse sequence
        auto seq = tween::sequence();
        seq.append(tween::to(getPos(t), setPos(t), {0, 0.1f, 0}, 0.15f, targets[i]))
            .append(tween::to(getPos(t), setPos(t), {0, 0, 0}, 0.15f, targets[i]))
            .appendCallback([] {});
        seq.setLoops(-1);
        break;
      }
      default:  // a shake
        tween::shake(getPos(t), setPos(t), 1.f, {{0.2f, 0.2f, 0}, 20, 90, false, true}, targets[i])
            .setLoops(-1);
        break;
    }
  }

  const float dt = 1 / 60.f;
  for (int i = 0; i < 60; ++i)
    manager.update(dt, dt);  // warm up
  const int frames = 20000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i)
    manager.update(dt, dt);
  double perFrame = secondsSince(start) / frames;
  std::printf("500 running tweens: %.2f us per frame, %.1f ns per tween per frame (%d live)\n",
              perFrame * 1e6, perFrame * 1e9 / 500, manager.activeCount());

  // Churn: 50 short tweens made every frame, each living 0.1 s.
  manager.clear();
  manager.update(dt, dt);
  Target* t = targets[0].get();
  start = std::chrono::steady_clock::now();
  const int churnFrames = 5000;
  for (int i = 0; i < churnFrames; ++i) {
    for (int k = 0; k < 50; ++k) {
      tween::to(getPos(t), setPos(t), {1, 1, 0}, 0.1f, targets[0]).onComplete([] {});
    }
    manager.update(dt, dt);
  }
  double churn = secondsSince(start) / (churnFrames * 50.0);
  std::printf("short tweens made, run and finished: %.2f us each (all of its life)\n", churn * 1e6);
  return 0;
}
