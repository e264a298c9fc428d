#pragma once

#include <memory>

#include "engine/render/ParticleEmitter.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"

namespace qv {

// A small particle effect: settings (rate, bursts, lifetime, speed, size and colour over life,
// gravity) on `emitter.settings`; draws each particle as its sprite (or a plain square) at its
// size. Randomness comes from Random::visual(), so effects never disturb the board's draws.
class ParticleSystem : public RendererComponent {
 public:
  ParticleEmitter emitter;
  std::shared_ptr<Sprite> sprite;  // null: plain squares

  ParticleEmitter::Settings& settings() { return emitter.settings; }
  void play() { emitter.play(); }
  void stop() { emitter.stop(); }
  void clear() { emitter.clear(); }
  void emit(int count);
  bool isPlaying() const { return emitter.isPlaying(); }
  bool isAlive() const { return emitter.isAlive(); }
  int particleCount() const { return int(emitter.particles().size()); }

  void submit(RenderQueue& queue, const SortKey& key) override;

 protected:
  void onEnable() override;
  void update() override;
};

}  // namespace qv
