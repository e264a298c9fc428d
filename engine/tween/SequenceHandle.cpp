#include "engine/tween/SequenceHandle.h"

namespace qv {

SequenceHandle& SequenceHandle::append(const TweenHandle& tween) {
  if (auto s = sequence_.lock()) s->append(tween.lock());
  return *this;
}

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

}  // namespace qv
