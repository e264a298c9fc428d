#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/core/Component.h"

// Plays the animations of a tile cover ("appear", "normal", "normal2", "disappear") and tells
// its one listener when an animation completes.
class CoverAnimation : public qv::Component {
 public:
  // The animations of the covers made in code, with their lengths in seconds.
  static std::shared_ptr<const qv::SkeletonData> DefaultCoverData();

  void SetData(std::shared_ptr<const qv::SkeletonData> data);
  void Play(const std::string& name);
  std::string CurrentName() const;
  // Replaces the completion listener (empty: nobody listens).
  std::function<void(const qv::TrackEntry&)> onComplete;

 protected:
  void awake() override;
  void update() override;

 private:
  std::unique_ptr<qv::AnimationState> state_;
};
