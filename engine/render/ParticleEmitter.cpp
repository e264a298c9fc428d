/*
 * Advances particles and emits new ones from a cycle clock. Each step ages, moves and removes the
 * live particles, then, while playing, walks the clock forward and emits the bursts and rate
 * particles of each stretch of time it passes. After stop, step still ages the remaining particles
 * but emits none.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace qv {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// An empty or reversed range yields min without drawing a random number.
float pick(const ParticleEmitter::Range& r, Random& random) {
  return r.max > r.min ? random.rangeFloat(r.min, r.max) : r.min;
}

}  // namespace

void ParticleEmitter::play() {
  // Calling play while already playing does not restart the cycle.
  if (!playing_) {
    time_ = 0;
    rateCarry_ = 0;
  }
  playing_ = true;
}

void ParticleEmitter::stop() {
  playing_ = false;
}

void ParticleEmitter::emit(int count, Vec2 origin, float rotation, Random& random) {
  // Particles beyond maxParticles are dropped, not queued for later.
  for (int i = 0; i < count && int(particles_.size()) < settings.maxParticles; ++i) {
    Particle p;
    float angle =
        (settings.direction + rotation +
         (settings.spread > 0 ? random.rangeFloat(-settings.spread, settings.spread) : 0)) *
        kDegToRad;
    Vec2 dir{std::cos(angle), std::sin(angle)};
    float r = settings.radius > 0 ? random.rangeFloat(0, settings.radius) : 0;
    // The start offset lies along the particle's own direction, so particles begin inside the
    // emission cone rather than anywhere in the circle.
    p.position = origin + dir * r;
    p.velocity = dir * pick(settings.startSpeed, random);
    p.lifetime = std::max(0.001f, pick(settings.startLifetime, random));
    p.startSize = pick(settings.startSize, random);
    p.rotation = pick(settings.startRotation, random);
    p.startColor = settings.startColor;
    particles_.push_back(p);
  }
}

void ParticleEmitter::emitBetween(float from, float to, Vec2 origin, float rotation,
                                  Random& random) {
  for (const Burst& b : settings.bursts) {
    // Half-open, so a burst fires exactly once per cycle, even across frames of zero length.
    if (b.time >= from && b.time < to) emit(b.count, origin, rotation, random);
  }
  // The fraction is carried over so that short frames still add up to the rate. At 10 per second
  // and 0.016 s steps each adds 0.16; the seventh reaches 1.12, emits one particle and keeps 0.12.
  rateCarry_ += settings.rateOverTime * (to - from);
  int n = int(rateCarry_);
  rateCarry_ -= float(n);
  emit(n, origin, rotation, random);
}

void ParticleEmitter::step(float dt, Vec2 origin, float rotation, Random& random) {
  if (dt < 0) dt = 0;
  // Age and move what is out first, so new particles start at the emitter this frame.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_) return;
  float left = dt;
  float duration = std::max(settings.duration, 0.001f);
  // Walk through cycle ends so bursts of every cycle fire, even with a long frame.
  while (playing_) {
    // With duration 1, time 0.9 and dt 0.3, the first pass covers 0.9 to 1 and a looping emitter
    // then covers 0 to 0.2. A non-looping one stops at 1.
    float to = std::min(duration, time_ + left);
    emitBetween(time_, to, origin, rotation, random);
    left -= to - time_;
    time_ = to;
    if (time_ < duration) break;
    if (!settings.looping) {
      playing_ = false;
      break;
    }
    time_ = 0;
    // When the frame ends exactly on the cycle end, the clock rests at 0 and a burst at time 0
    // fires in the next step.
    if (left <= 0) break;
  }
}

float ParticleEmitter::sizeOf(const Particle& p) const {
  float t = std::clamp(p.life(), 0.f, 1.f);
  return p.startSize *
         (settings.sizeOverLifeStart + (settings.sizeOverLifeEnd - settings.sizeOverLifeStart) * t);
}

Color ParticleEmitter::colorOf(const Particle& p) const {
  float t = std::clamp(p.life(), 0.f, 1.f);
  Color over = Color::lerp(settings.colorOverLifeStart, settings.colorOverLifeEnd, t);
  return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b,
          p.startColor.a * over.a};
}

}  // namespace qv
