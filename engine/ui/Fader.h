#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UiEvent.h"

namespace qv {

// Fades its object out (or in) over `duration` seconds of game time while its scale grows from
// the object's scale to `grow` times it, eased. What fades: the object's CanvasGroup when it has
// one, else every Graphic (Image, RawImage, Text), SpriteRenderer and TextMesh on the object.
// Plays when the object is enabled (a pooled effect plays each time it is handed out); when
// disabled, colours and scale go back to what they were, so the next play starts the same.
class Fader : public Component {
 public:
  float duration = 0.5f;
  float grow = 1;
  Ease ease = Ease::OutQuad;
  bool fadeIn = false;  // false: opaque to transparent; true: transparent to opaque
  bool playOnEnable = true;
  bool deactivateOnEnd = false;

  void play();
  // Stops where it is.
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // 0..1 of the way through the last play.
  float progress() const;
  UiEvent<>& onComplete() { return onComplete_; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void capture();
  void restore();
  void apply(float t);

  // Compared by address only: a component removed meanwhile is never touched.
  struct Target {
    const Component* component = nullptr;
    float rest = 1;
  };
  std::vector<Target> targets_;
  Vec3 restScale_{1, 1, 1};
  bool captured_ = false;
  bool playing_ = false;
  float elapsed_ = 0;
  UiEvent<> onComplete_;
};

}  // namespace qv
