#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace qv {

class Random;

// The simulation behind ParticleSystem: emits particles by rate and bursts, moves them under
// gravity and ages them. Particles live in world space: moving the emitter does not drag the
// particles already out.
class ParticleEmitter {
 public:
  struct Range {
    float min = 0, max = 0;
  };
  struct Burst {
    float time = 0;  // seconds into each cycle, 0 <= time < duration
    int count = 0;
  };
  struct Settings {
    float duration = 1;  // one cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    Range startLifetime{1, 1};
    Range startSpeed{2, 2};       // world units per second
    Range startSize{0.2f, 0.2f};  // world units
    Range startRotation{0, 0};    // degrees
    Color startColor;
    // Multipliers over each particle's life, from birth (start) to death (end), linear.
    float sizeOverLifeStart = 1, sizeOverLifeEnd = 1;
    Color colorOverLifeStart = Color::white(), colorOverLifeEnd = Color::white();
    float gravity = 0;        // world units per second squared, pulling down (negative pushes up)
    float rateOverTime = 10;  // particles per second
    std::vector<Burst> bursts;
    float direction = 90;  // degrees, 90 = up, before the emitter's rotation
    float spread = 30;     // degrees either side of direction
    float radius = 0;      // particles start within this distance of the emitter
    int maxParticles = 200;
  };
  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0, lifetime = 1;
    float startSize = 0.2f;
    float rotation = 0;
    Color startColor;

    float life() const { return lifetime > 0 ? age / lifetime : 1; }
  };

  Settings settings;

  void play();
  // Stops emitting; live particles finish their lives.
  void stop();
  void clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  // Playing or still showing particles.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  float time() const { return time_; }

  // Emits count particles now, at origin (the emitter's world position and rotation).
  void emit(int count, Vec2 origin, float rotation, Random& random);
  // Advances by dt seconds with the emitter at origin.
  void step(float dt, Vec2 origin, float rotation, Random& random);

  const std::vector<Particle>& particles() const { return particles_; }
  // Size and colour of a particle now.
  float sizeOf(const Particle& p) const;
  Color colorOf(const Particle& p) const;

 private:
  void emitBetween(float from, float to, Vec2 origin, float rotation, Random& random);

  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;       // into the current cycle
  float rateCarry_ = 0;  // fractional particles owed by the rate
};

}  // namespace qv
