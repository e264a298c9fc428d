#pragma once

#include <memory>

#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"

namespace qv {

// A weak reference to a sequence, with the building calls. Build it in the frame it is made:
// tweens added after the sequence has started are refused (with a warning). A tween can be
// placed once, before it starts; it leaves its manager and belongs to the sequence from then on.
//   auto seq = tween::sequence();
//   seq.append(tween::move(t, a, 0.3f)).join(tween::scale(t, 0.f, 0.3f)).appendInterval(0.5f)
//      .appendCallback([] { ... });
class SequenceHandle : public TweenHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<Sequence> sequence)
      : TweenHandle(sequence), sequence_(std::move(sequence)) {}

  SequenceHandle& append(const TweenHandle& tween);
  SequenceHandle& join(const TweenHandle& tween);
  SequenceHandle& insert(float atTime, const TweenHandle& tween);
  SequenceHandle& appendInterval(float seconds);
  SequenceHandle& prependInterval(float seconds);
  SequenceHandle& appendCallback(Tween::Callback cb);
  SequenceHandle& insertCallback(float atTime, Tween::Callback cb);

 private:
  std::weak_ptr<Sequence> sequence_;
};

}  // namespace qv
