/*
 * Animates the alpha and scale of one object and puts both back afterwards. play records the rest
 * values through capture, and update then advances elapsed_ and has apply compute each frame from
 * those rest values, so errors don't build up. The end state stays in place until onDisable calls
 * restore.
 */
#include "engine/ui/Fader.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextMesh.h"

namespace qv {

namespace {

// The alpha a Fader drives on a component, or null.
float* alphaOf(Component* c, bool groupOnly) {
  // The group is tested first, because with groupOnly set no other component may be driven: fading
  // both would multiply the two alphas.
  if (auto* g = dynamic_cast<CanvasGroup*>(c)) return &g->alpha;
  if (groupOnly) return nullptr;
  if (auto* g = dynamic_cast<Graphic*>(c)) return &g->color.a;
  if (auto* s = dynamic_cast<SpriteRenderer*>(c)) return &s->color.a;
  if (auto* t = dynamic_cast<TextMesh*>(c)) return &t->color.a;
  return nullptr;
}

}  // namespace

float Fader::progress() const {
  // A duration of zero or less counts as finished, so the first update jumps to the end.
  return duration > 0 ? std::min(1.f, elapsed_ / duration) : 1.f;
}

void Fader::capture() {
  targets_.clear();
  bool hasGroup = getComponent<CanvasGroup>() != nullptr;
  for (const auto& c : gameObject()->components()) {
    if (float* a = alphaOf(c.get(), hasGroup)) targets_.push_back({c.get(), *a});
  }
  restScale_ = transform().localScale();
  captured_ = true;
}

void Fader::restore() {
  if (!captured_) return;
  // Only components still on the object: one removed meanwhile is not touched.
  for (const auto& c : gameObject()->components()) {
    for (const Target& t : targets_) {
      // The stored address is only compared, and the alpha is reached through the live component
      // c.
      if (t.component != c.get()) continue;
      if (float* a = alphaOf(c.get(), false)) *a = t.rest;
    }
  }
  transform().setLocalScale(restScale_);
  captured_ = false;
}

void Fader::apply(float t) {
  float e = easeValue(ease, t);
  // The clamp keeps alpha within 0..1 even if the curve leaves that range; the scale below uses e
  // unclamped.
  float factor = std::clamp(fadeIn ? e : 1 - e, 0.f, 1.f);
  for (const auto& c : gameObject()->components()) {
    for (const Target& target : targets_) {
      if (target.component != c.get()) continue;
      if (float* a = alphaOf(c.get(), false)) *a = target.rest * factor;
    }
  }
  // With grow = 1.5 and e = 0.5 the factor is 1.25.
  transform().setLocalScale(restScale_ * (1 + (grow - 1) * e));
}

void Fader::play() {
  // A replay before restore keeps the first rest values; capturing again would take half-faded
  // ones as the rest state.
  if (!captured_) capture();
  elapsed_ = 0;
  playing_ = true;
  apply(0);
}

void Fader::onEnable() {
  if (playOnEnable) play();
}

void Fader::onDisable() {
  playing_ = false;
  restore();
}

void Fader::update() {
  if (!playing_) return;
  elapsed_ += Time::deltaTime();
  float t = progress();
  apply(t);
  if (t < 1) return;
  // Cleared before the listeners run, so one that calls play() isn't stopped by this line.
  playing_ = false;
  onComplete_.invoke();
  if (deactivateOnEnd) gameObject()->setActive(false);
}

}  // namespace qv
