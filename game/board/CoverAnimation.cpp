/*
 * Wraps one animation state: update advances it by the frame time, and its completions are passed
 * on to the component's listener. Until data is set, playing does nothing and the current name is
 * empty.
 */
#include "game/board/CoverAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

std::shared_ptr<const qv::SkeletonData> CoverAnimation::DefaultCoverData() {
  // Parsed once, on first use, and shared by every cover. A failed parse is kept as null, which
  // SetData ignores.
  static const std::shared_ptr<const qv::SkeletonData> data = [] {
    std::string error;
    auto d = qv::SkeletonData::loadFromJson(
        R"({"format":1,"name":"cover","bones":[{"name":"root"}],"animations":{)"
        R"("appear":{"duration":0.5},"normal":{"duration":1.0},)"
        R"("normal2":{"duration":1.0},"disappear":{"duration":0.5}}})",
        &error);
    if (!d) qv::Log::error("cover skeleton: " + error);
    return d;
  }();
  return data;
}

void CoverAnimation::awake() {
  // Data set before awake is kept.
  if (!state_) SetData(DefaultCoverData());
}

void CoverAnimation::SetData(std::shared_ptr<const qv::SkeletonData> data) {
  if (!data) return;
  state_ = std::make_unique<qv::AnimationState>(std::move(data));
  // The listener belongs to the component, so it survives a change of data.
  state_->onComplete([this](const qv::TrackEntry& e) {
    // Copy first: the listener may replace itself.
    auto listener = onComplete;
    if (listener) listener(e);
  });
}

void CoverAnimation::Play(const std::string& name) {
  if (state_) state_->setAnimation(name, false);
}

std::string CoverAnimation::CurrentName() const {
  return state_ ? state_->currentAnimationName() : std::string();
}

void CoverAnimation::update() {
  if (state_) state_->update(qv::Time::deltaTime());
}
