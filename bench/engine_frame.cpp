// Engine overhead per frame: 2,000 live objects each with an updating component, 200 routines
// waiting, 500 running tweens. Prints figures; never fails on time.
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace {

// Must stay at least as large as kRoutines and kTweens, because main indexes the drifters with
// those loops' counters. The report labels spell the counts out as text and don't follow a change
// here.
constexpr int kObjects = 2000;
constexpr int kRoutines = 200;
constexpr int kTweens = 500;
constexpr double kFrameTime = 1.0 / 60;

// Typical per-frame work of a game component: read time, nudge the transform.
struct Drifter : qv::Component {
  float speed = 0.1f;
  void update() override {
    qv::Vec3 p = transform().localPosition();
    p.x += speed * qv::Time::deltaTime();
    // Wrapping keeps x bounded however many frames run; objects placed beyond 1 at the start jump
    // to -1 on their first update.
    if (p.x > 1) p.x = -1;
    transform().setLocalPosition(p);
  }
};

// Never finishes, so the routines of one stage are still waiting during the next.
qv::Routine waitLoop(double seconds) {
  for (;;)
    co_await qv::WaitForSeconds(seconds);
}

double measure(qv::Engine& engine, int frames) {
  // One second of game time passes untimed, so first-frame work after a stage's setup stays out of
  // the average.
  for (int i = 0; i < 60; ++i)
    engine.runFrame(kFrameTime);  // warm up
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i)
    engine.runFrame(kFrameTime);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void report(const char* what, double perFrame, int objects) {
  std::printf("%-44s %8.4f ms/frame", what, perFrame * 1e3);
  // Zero objects means no per-object figure, which also avoids dividing by zero.
  if (objects > 0) std::printf("  %7.1f ns/object/frame", perFrame * 1e9 / objects);
  std::printf("\n");
}

}  // namespace

// Stages accumulate on one engine, so each figure includes the load of those before it and their
// order matters.
int main() {
  const int frames = 2000;
  qv::Engine engine;

  report("empty engine", measure(engine, frames), 0);

  std::vector<Drifter*> drifters;
  qv::GameObject* parent = qv::GameObject::create("Board");
  for (int i = 0; i < kObjects; ++i) {
    // Half the objects sit under a parent, as tiles do under their board.
    qv::GameObject* g = i % 2 ? qv::GameObject::create("Tile", &parent->transform())
                              : qv::GameObject::create("Loose");
    g->transform().setLocalPosition({i * 0.001f, 0, 0});
    drifters.push_back(g->addComponent<Drifter>());
  }
  report("2000 objects with an updating component", measure(engine, frames), kObjects);

  // Waits run from 0.25 s to 2.24 s, which spreads the wake-ups over many frames.
  for (int i = 0; i < kRoutines; ++i)
    drifters[static_cast<size_t>(i)]->startRoutine(waitLoop(0.25 + i * 0.01));
  report("  + 200 waiting routines", measure(engine, frames), kObjects);

  // Endless loops keep the tweens alive through all 2,060 frames; odd drifters move in y, even
  // ones scale.
  for (int i = 0; i < kTweens; ++i) {
    qv::Transform& t = drifters[static_cast<size_t>(i)]->transform();
    if (i % 2)
      qv::tween::localMoveY(t, 1.f, 0.5f + i * 0.001f)
          .setLoops(-1, qv::LoopType::Yoyo)
          .setEase(qv::Ease::InOutSine);
    else
      qv::tween::scale(t, 1.2f, 0.3f).setLoops(-1, qv::LoopType::Yoyo);
  }
  double full = measure(engine, frames);
  report("  + 500 running tweens", full, kObjects);
  std::printf("engine frame, full load: %.4f ms (target < 0.5 ms), %.1f ns per object\n",
              full * 1e3, full * 1e9 / kObjects);
  return 0;
}
