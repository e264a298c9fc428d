/*
 * Each call locks the weak reference once and forwards to the tween, which the local shared
 * pointer keeps alive until the call returns. Queries fall back to false or 0 when the tween is
 * gone, option setters still return the handle for chaining, and playback controls first pass
 * through controllable().
 */
#include "engine/tween/TweenHandle.h"

#include <string>

#include "engine/core/Log.h"

namespace qv {

// A killed tween can linger until its manager compacts, so a successful lock is not enough. One
// that completed with auto-kill off is still active and can be restarted.
std::shared_ptr<Tween> TweenHandle::controllable() const {
  auto t = tween_.lock();
  if (!t || !t->isActive() || t->isNested()) return nullptr;
  return t;
}

bool TweenHandle::isActive() const {
  auto t = tween_.lock();
  return t && t->isActive();
}

bool TweenHandle::isPlaying() const {
  auto t = tween_.lock();
  return t && t->isPlaying();
}

// Ignores the active flag: a tween killed after completing reads true while something still owns
// it, then false once freed.
bool TweenHandle::isComplete() const {
  auto t = tween_.lock();
  return t && t->isComplete();
}

float TweenHandle::elapsed(bool includeLoops) const {
  auto t = tween_.lock();
  return t ? t->elapsed(includeLoops) : 0.f;
}

float TweenHandle::duration(bool includeLoops) const {
  auto t = tween_.lock();
  return t ? t->duration(includeLoops) : 0.f;
}

// Options may still be set on a tween about to be placed in a sequence, so these use the
// tween whether nested or not.
#define QV_WITH_TWEEN(expr)         \
  if (auto t = tween_.lock()) expr; \
  return *this

TweenHandle& TweenHandle::setDelay(float seconds) {
  QV_WITH_TWEEN(t->setDelay(seconds));
}
TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
  QV_WITH_TWEEN(t->setLoops(loops, type));
}
TweenHandle& TweenHandle::setEase(Ease ease) {
  QV_WITH_TWEEN(t->setEase(ease));
}
// The name is parsed only while the tween exists, with its current ease as the fallback.
TweenHandle& TweenHandle::setEase(std::string_view name) {
  QV_WITH_TWEEN(t->setEase(parseEaseOr(name, t->ease())));
}
TweenHandle& TweenHandle::setRelative(bool relative) {
  QV_WITH_TWEEN(t->setRelative(relative));
}
TweenHandle& TweenHandle::from() {
  QV_WITH_TWEEN(t->makeFrom());
}
TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
  QV_WITH_TWEEN(t->setUnscaled(unscaled));
}
TweenHandle& TweenHandle::setAutoKill(bool autoKill) {
  QV_WITH_TWEEN(t->setAutoKill(autoKill));
}
TweenHandle& TweenHandle::setLink(std::weak_ptr<void> token) {
  QV_WITH_TWEEN(t->setLink(std::move(token)));
}
TweenHandle& TweenHandle::onStart(Tween::Callback cb) {
  QV_WITH_TWEEN(t->onStart(std::move(cb)));
}
TweenHandle& TweenHandle::onUpdate(Tween::Callback cb) {
  QV_WITH_TWEEN(t->onUpdate(std::move(cb)));
}
TweenHandle& TweenHandle::onStepComplete(Tween::Callback cb) {
  QV_WITH_TWEEN(t->onStepComplete(std::move(cb)));
}
TweenHandle& TweenHandle::onComplete(Tween::Callback cb) {
  QV_WITH_TWEEN(t->onComplete(std::move(cb)));
}
TweenHandle& TweenHandle::onKill(Tween::Callback cb) {
  QV_WITH_TWEEN(t->onKill(std::move(cb)));
}

#undef QV_WITH_TWEEN

void TweenHandle::pause() {
  if (auto t = controllable()) t->pause();
}

void TweenHandle::play() {
  if (auto t = controllable()) t->play();
}

void TweenHandle::restart() {
  if (auto t = controllable()) t->restart();
}

// Callbacks run from here may make the manager drop its reference; t keeps the tween alive until
// kill returns.
void TweenHandle::kill(bool complete) {
  if (auto t = controllable()) t->kill(complete);
}

}  // namespace qv
