#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

// Seeded random churn of the world (create, destroy, activate, re-parent, routines, scene
// loads) from inside components and routines; after every frame the hierarchy must be
// consistent. Memory faults show up under the sanitizers.
struct Churner : qv::Component {
  qv::Random* rng = nullptr;
  void update() override { act(); }
  void act();
};

qv::Routine churnLater(Churner* self, double wait) {
  co_await qv::WaitForSeconds(wait);
  self->act();
  co_await qv::NextFrame{};
  self->act();
}

void Churner::act() {
  std::vector<qv::GameObject*> all = qv::GameObject::allObjects(true);
  auto pick = [&]() -> qv::GameObject* {
    if (all.empty()) return nullptr;
    return all[static_cast<size_t>(rng->rangeExclusive(0, static_cast<int>(all.size())))];
  };
  // Creation is drawn most often so the world grows while it churns.
  int action = rng->rangeExclusive(0, 11);
  switch (action < 4 ? 0 : action - 3) {
    case 0: {
      qv::GameObject* parent = rng->rangeExclusive(0, 2) ? pick() : nullptr;
      qv::GameObject* g = qv::GameObject::create("n", parent ? &parent->transform() : nullptr);
      g->addComponent<Churner>()->rng = rng;
      break;
    }
    case 1:
      if (auto* g = pick()) qv::destroy(g, rng->rangeExclusive(0, 2) ? 0.f : 0.05f);
      break;
    case 2:
      if (auto* g = pick()) g->setActive(!g->activeSelf());
      break;
    case 3: {
      qv::GameObject* a = pick();
      qv::GameObject* b = pick();
      if (a) a->transform().setParent(b ? &b->transform() : nullptr, rng->rangeExclusive(0, 2));
      break;
    }
    case 4:
      if (gameObject() && gameObject()->activeInHierarchy())
        startRoutine(churnLater(this, rng->rangeFloat(0, 0.1f)));
      break;
    case 5:
      if (auto* g = pick())
        if (auto* c = g->getComponent<Churner>()) qv::destroy(c);
      break;
    case 6:
      if (auto* g = pick()) qv::dontDestroyOnLoad(g);
      break;
    default:
      if (rng->rangeExclusive(0, 20) == 0) qv::SceneManager::current().loadScene("Arena");
      break;
  }
}

void expectConsistent(qv::Engine& engine) {
  for (const auto& owned : engine.scenes().objects()) {
    qv::GameObject* g = owned.get();
    ASSERT_NE(g->scene(), nullptr);
    if (qv::GameObject* p = g->parent()) {
      const auto& siblings = p->transform().children();
      ASSERT_NE(std::find(siblings.begin(), siblings.end(), &g->transform()), siblings.end());
      ASSERT_EQ(p->scene(), g->scene());
      ASSERT_EQ(g->activeInHierarchy(), g->activeSelf() && p->activeInHierarchy());
    } else {
      const auto& roots = g->scene()->rootObjects();
      ASSERT_NE(std::find(roots.begin(), roots.end(), g), roots.end());
      ASSERT_EQ(g->activeInHierarchy(), g->activeSelf());
    }
  }
}

TEST(WorldChurn, HierarchyStaysConsistentUnderRandomChanges) {
  // Refused re-parentings are logged by the hundred; keep them off the console.
  qv::LogCapture log;
  qv::Log::setConsole(false);
  struct Restore {
    ~Restore() { qv::Log::setConsole(true); }
  } restore;
  for (uint64_t seed : {1u, 2u, 3u}) {
    qv::Random rng(seed);
    qv::Engine engine;
    engine.scenes().registerScene("Arena", [&rng](qv::Scene& s) {
      for (int i = 0; i < 5; ++i)
        qv::GameObject::create("a", s)->addComponent<Churner>()->rng = &rng;
    });
    engine.scenes().loadScene("Arena");
    // The churners also act from outside any component, so a world of inactive objects moves on.
    engine.addFrameHook(qv::FramePhase::Input, [&rng] {
      for (int i = 0; i < 4; ++i) {
        auto all = qv::GameObject::findObjectsOfType<Churner>(true);
        if (all.empty()) return;
        all[static_cast<size_t>(rng.rangeExclusive(0, static_cast<int>(all.size())))]->act();
      }
    });
    for (int frame = 0; frame < 300; ++frame) {
      engine.runFrame(0.02);
      expectConsistent(engine);
      if (::testing::Test::HasFatalFailure()) return;
      // Keep the world from dying out or exploding.
      size_t n = engine.scenes().objects().size();
      if (n < 3) qv::GameObject::create("seed")->addComponent<Churner>()->rng = &rng;
      if (n > 200) engine.scenes().loadScene("Arena");
    }
  }
}

}  // namespace
