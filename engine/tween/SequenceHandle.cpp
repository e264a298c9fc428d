/*
 * Forwards chained building calls to a sequence that the handle doesn't own. Calls that place
 * something lock the weak reference for their duration and do nothing once the sequence is gone;
 * the option calls go through the TweenHandle base. Both kinds return this handle, so a chain
 * carries on even when a step had no effect.
 */
#include "engine/tween/SequenceHandle.h"

namespace qv {

// A tween handle that has expired yields a null pointer, which Sequence::canAdd drops without a
// warning. Set the tween's delay and loops before this call, since its span is measured when it is
// added.
SequenceHandle& SequenceHandle::append(const TweenHandle& tween) {
  if (auto s = sequence_.lock()) s->append(tween.lock());
  return *this;
}

// After a tween of 0.3 s appended at 0, a joined one also starts at 0, while a further append
// starts at the later end of the two.
SequenceHandle& SequenceHandle::join(const TweenHandle& tween) {
  if (auto s = sequence_.lock()) s->join(tween.lock());
  return *this;
}

SequenceHandle& SequenceHandle::insert(float atTime, const TweenHandle& tween) {
  if (auto s = sequence_.lock()) s->insert(atTime, tween.lock());
  return *this;
}

SequenceHandle& SequenceHandle::appendInterval(float seconds) {
  if (auto s = sequence_.lock()) s->appendInterval(seconds);
  return *this;
}

SequenceHandle& SequenceHandle::prependInterval(float seconds) {
  if (auto s = sequence_.lock()) s->prependInterval(seconds);
  return *this;
}

SequenceHandle& SequenceHandle::appendCallback(Tween::Callback cb) {
  if (auto s = sequence_.lock()) s->appendCallback(std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::insertCallback(float atTime, Tween::Callback cb) {
  if (auto s = sequence_.lock()) s->insertCallback(atTime, std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::setDelay(float seconds) {
  // The base must be named here and in the calls below; an unqualified call would find this same
  // method and recurse without end.
  TweenHandle::setDelay(seconds);
  return *this;
}

SequenceHandle& SequenceHandle::setLoops(int loops, LoopType type) {
  TweenHandle::setLoops(loops, type);
  return *this;
}

SequenceHandle& SequenceHandle::setEase(Ease ease) {
  TweenHandle::setEase(ease);
  return *this;
}

SequenceHandle& SequenceHandle::setEase(std::string_view name) {
  TweenHandle::setEase(name);
  return *this;
}

SequenceHandle& SequenceHandle::setUnscaled(bool unscaled) {
  TweenHandle::setUnscaled(unscaled);
  return *this;
}

SequenceHandle& SequenceHandle::setAutoKill(bool autoKill) {
  TweenHandle::setAutoKill(autoKill);
  return *this;
}

SequenceHandle& SequenceHandle::setLink(std::weak_ptr<void> token) {
  TweenHandle::setLink(std::move(token));
  return *this;
}

SequenceHandle& SequenceHandle::onStart(Tween::Callback cb) {
  TweenHandle::onStart(std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::onUpdate(Tween::Callback cb) {
  TweenHandle::onUpdate(std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::onStepComplete(Tween::Callback cb) {
  TweenHandle::onStepComplete(std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::onComplete(Tween::Callback cb) {
  TweenHandle::onComplete(std::move(cb));
  return *this;
}

SequenceHandle& SequenceHandle::onKill(Tween::Callback cb) {
  TweenHandle::onKill(std::move(cb));
  return *this;
}

}  // namespace qv
