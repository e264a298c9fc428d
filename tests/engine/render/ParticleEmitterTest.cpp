/*
 * Steps particle emitters by hand with fixed frame lengths and counts or inspects the live
 * particles. It covers bursts, steady emission, ageing and limits. Each test configures the
 * settings, calls play and then feeds frames to step, with a seeded random source so runs repeat.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/render/ParticleEmitter.h"

namespace qv {
namespace {

// With the rate at zero, bursts are the only source of particles, and a lifetime of 10 seconds
// outlasts the frames stepped, so the particle count equals the number emitted.
ParticleEmitter burstOnly(int count, float time) {
  ParticleEmitter e;
  e.settings.rateOverTime = 0;
  e.settings.bursts = {{time, count}};
  e.settings.startLifetime = {10, 10};
  e.settings.maxParticles = 1000;
  return e;
}

TEST(ParticleEmitterTest, BurstsFireOncePerCycleWhateverTheFrameLengths) {
  Random random(1);
  struct Case {
    const char* what;
    std::vector<float> frames;
    size_t expected;
  };
  // A cycle lasts one second here and the burst sits at its start. A single 2.5 second frame
  // passes the starts at 0, 1 and 2, so it must emit 3 * 5 = 15.
  const Case cases[] = {
      {"first frame", {0.016f}, 5},
      {"zero-length frames do not repeat it", {0, 0, 0.016f, 0}, 5},
      {"a second cycle fires again", {0.5f, 0.5f, 0.01f}, 10},
      {"one long frame over three cycles", {2.5f}, 15},
  };
  for (const Case& c : cases) {
    ParticleEmitter e = burstOnly(5, 0);
    e.play();
    for (float dt : c.frames)
      e.step(dt, {}, 0, random);
    EXPECT_EQ(e.particles().size(), c.expected) << c.what;
  }
  ParticleEmitter late = burstOnly(3, 0.5f);
  late.play();
  late.step(0.4f, {}, 0, random);
  EXPECT_EQ(late.particles().size(), 0u);
  late.step(0.2f, {}, 0, random);
  EXPECT_EQ(late.particles().size(), 3u);
}

TEST(ParticleEmitterTest, RateAccumulatesAcrossFramesAndOneShotStops) {
  Random random(2);
  ParticleEmitter e;
  e.settings.rateOverTime = 10;
  e.settings.duration = 1;
  e.settings.looping = false;
  e.settings.startLifetime = {100, 100};
  e.play();
  // Each frame is worth only a sixth of a particle, so the fractions must carry over or nothing
  // would ever be emitted. The margin of one allows for rounding at the end of the second.
  for (int i = 0; i < 60; ++i)
    e.step(1.f / 60, {}, 0, random);
  EXPECT_NEAR(double(e.particles().size()), 10, 1);
  for (int i = 0; i < 60; ++i)
    e.step(1.f / 60, {}, 0, random);
  EXPECT_FALSE(e.isPlaying());
  EXPECT_NEAR(double(e.particles().size()), 10, 1) << "a one-shot emitter stops after its cycle";
  // Emission has ended, but particles living 100 seconds keep the emitter alive.
  EXPECT_TRUE(e.isAlive());
}

TEST(ParticleEmitterTest, ParticlesAgeMoveAndFade) {
  Random random(3);
  ParticleEmitter e = burstOnly(1, 0);
  e.settings.startLifetime = {1, 1};
  e.settings.startSpeed = {2, 2};
  e.settings.direction = 0;
  e.settings.spread = 0;
  e.settings.gravity = 4;
  e.settings.startSize = {1, 1};
  e.settings.sizeOverLifeStart = 1;
  e.settings.sizeOverLifeEnd = 0;
  e.settings.startColor = {1, 0.5f, 0, 1};
  e.settings.colorOverLifeEnd = {1, 1, 1, 0};
  e.settings.looping = false;
  e.play();
  // A very short first step emits the particle at (1, 1) with almost no age. Later steps pass
  // another origin, which must not drag the existing particle along.
  e.step(0.001f, {1, 1}, 0, random);
  ASSERT_EQ(e.particles().size(), 1u);
  for (int i = 0; i < 5; ++i)
    e.step(0.1f, {}, 0, random);
  const auto& p = e.particles()[0];
  EXPECT_NEAR(p.position.x, 1 + 2 * 0.5, 0.05) << "moves along its direction";
  EXPECT_LT(p.position.y, 1) << "gravity pulls it down";
  EXPECT_NEAR(e.sizeOf(p), 0.5, 0.02);
  Color c = e.colorOf(p);
  EXPECT_NEAR(c.a, 0.5, 0.02);
  // Colour over life multiplies the start colour: green stays at 0.5 * 1. Blending towards the end
  // colour would give 0.75 at half life.
  EXPECT_NEAR(c.g, 0.5, 1e-4);
  // Six more steps bring the total to about 1.1 seconds, past the lifetime of 1.
  for (int i = 0; i < 6; ++i)
    e.step(0.1f, {}, 0, random);
  EXPECT_TRUE(e.particles().empty()) << "dies at the end of its lifetime";
  EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitterTest, SpreadAndMaximumAreHonoured) {
  Random random(4);
  ParticleEmitter e = burstOnly(50, 0);
  e.settings.maxParticles = 20;
  e.settings.direction = 90;
  e.settings.spread = 30;
  e.settings.startSpeed = {1, 1};
  e.play();
  e.step(0.01f, {}, 0, random);
  // The burst asks for 50, but the maximum of 20 cuts it short.
  ASSERT_EQ(e.particles().size(), 20u);
  for (const auto& p : e.particles())
    EXPECT_GE(p.velocity.y, 0.85f) << "within 30 degrees of up";
}

}  // namespace
}  // namespace qv
