/*
 * Steps an emitter from its component's transform and turns the live particles into quads. Each
 * update passes the frame time, position and z angle to the emitter; submit reads the particles it
 * holds, skips those with no size or opacity, and queues a quad for the rest.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace qv {

void ParticleSystem::onEnable() {
  if (emitter.settings.playOnAwake) emitter.play();
}

void ParticleSystem::emit(int count) {
  emitter.emit(count, transform().position().xy(), transform().eulerAngles().z, Random::visual());
}

void ParticleSystem::update() {
  emitter.step(Time::deltaTime(), transform().position().xy(), transform().eulerAngles().z,
               Random::visual());
}

void ParticleSystem::submit(RenderQueue& queue, const SortKey& key) {
  for (const auto& p : emitter.particles()) {
    float size = emitter.sizeOf(p);
    Color c = emitter.colorOf(p);
    if (size <= 0 || c.a <= 0) continue;
    Placement at{p.position, p.rotation, {1, 1}};
    RenderQueue::Quad q;
    if (sprite) {
      // The sprite's larger side matches the particle's size.
      Vec2 s = sprite->worldSize();
      // A 2 x 1 sprite at size 3 gets k = 1.5 and is drawn 3 x 1.5; the 1e-6 floor keeps a sprite
      // of no size from dividing by zero.
      float k = size / std::max(std::max(s.x, s.y), 1e-6f);
      at.scale = {k, k};
      q = QuadBuilder::sprite(*sprite, at, c);
    } else {
      q = QuadBuilder::solid({size, size}, at, c);
    }
    queue.add(key, q);
  }
}

}  // namespace qv
