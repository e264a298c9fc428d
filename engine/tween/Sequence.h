#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace qv {

// A timeline of nested tweens and callbacks placed at times. The sequence owns its nested tweens;
// they run on the sequence's clock (their own unscaled flag and manager are ignored) and each one
// reads its start value when the sequence first reaches it, so appended moves chain. Nested
// tweens keep their own delay, loops and ease. A sequence's own ease defaults to Linear (an ease
// there bends the whole timeline). Incremental loops of a sequence play as Restart.
class Sequence : public Tween {
 public:
  Sequence();

  void append(std::shared_ptr<Tween> tween);
  // At the same start time as the previously added tween.
  void join(std::shared_ptr<Tween> tween);
  void insert(float atTime, std::shared_ptr<Tween> tween);
  void appendInterval(float seconds);
  // Pushes everything already in the sequence later by `seconds`.
  void prependInterval(float seconds);
  void appendCallback(Callback cb);
  void insertCallback(float atTime, Callback cb);

  void rewind() override;

 protected:
  void render(float eased, float linear, int loop) override;
  void beginLoop(int loop) override;

 private:
  struct Entry {
    double start = 0;
    std::shared_ptr<Tween> tween;  // null for a callback
    Callback callback;
    bool fired = false;
  };

  bool canAdd(const std::shared_ptr<Tween>& tween) const;
  void add(double start, std::shared_ptr<Tween> tween);
  void resetChildren();

  std::vector<Entry> entries_;  // kept sorted by start, stable for equal starts
  double lastStart_ = 0;
  double time_ = 0;  // the sequence's own play head within one loop
};

}  // namespace qv
