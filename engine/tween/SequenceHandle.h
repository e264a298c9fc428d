#pragma once

#include <memory>
#include <string_view>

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

  // The options again, returning the sequence so that building can go on after them.
  SequenceHandle& setDelay(float seconds);
  SequenceHandle& setLoops(int loops, LoopType type = LoopType::Restart);
  SequenceHandle& setEase(Ease ease);
  SequenceHandle& setEase(std::string_view name);
  SequenceHandle& setUnscaled(bool unscaled = true);
  SequenceHandle& setAutoKill(bool autoKill);
  SequenceHandle& setLink(std::weak_ptr<void> token);
  SequenceHandle& onStart(Tween::Callback cb);
  SequenceHandle& onUpdate(Tween::Callback cb);
  SequenceHandle& onStepComplete(Tween::Callback cb);
  SequenceHandle& onComplete(Tween::Callback cb);
  SequenceHandle& onKill(Tween::Callback cb);

 private:
  std::weak_ptr<Sequence> sequence_;
};

}  // namespace qv
