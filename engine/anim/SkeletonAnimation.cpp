/*
 * Joins a skeleton, its animation track and an atlas on one game object. An update advances the
 * track by scaled frame time, and pose() then writes the track's result into the skeleton and
 * refreshes its world transforms. submit() reads that finished pose, places it with the object's
 * transform and queues one textured quad for each region the atlas can supply. Listeners run
 * inside the track's update and may replace both skeleton and track, so the pointers are tested
 * again before posing.
 */
#include "engine/anim/SkeletonAnimation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteAtlas.h"

namespace qv {

void SkeletonAnimation::setSkeletonData(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  initialize();
}

void SkeletonAnimation::initialize() {
  if (!data_) {
    skeleton_.reset();
    if (updating_) retired_ = std::move(state_);
    state_.reset();
    return;
  }
  skeleton_ = std::make_unique<Skeleton>(data_);
  if (!initialSkin_.empty()) skeleton_->setSkin(initialSkin_);
  if (updating_) retired_ = std::move(state_);
  state_ = std::make_unique<AnimationState>(data_);
  pose();
}

bool SkeletonAnimation::setSkin(const std::string& name) {
  // Without data there is nothing to check against, so the name is only stored and is tried by the
  // next initialize().
  if (data_ && !name.empty() && !data_->findSkin(name)) {
    Log::error("skeleton \"" + data_->name() + "\" has no skin \"" + name + "\"");
    return false;
  }
  initialSkin_ = name;
  if (skeleton_) skeleton_->setSkin(name);
  return true;
}

std::string SkeletonAnimation::currentAnimationName() const {
  return state_ ? state_->currentAnimationName() : std::string();
}

void SkeletonAnimation::pose() {
  // Bones restart from the set-up pose on each call, so bone edits made between updates are lost
  // here, while slot changes stay until a key overwrites them.
  state_->apply(*skeleton_);
  skeleton_->updateWorldTransform();
}

void SkeletonAnimation::update() {
  if (!state_) return;
  updating_ = true;
  state_->update(static_cast<float>(Time::deltaTime()) * timeScale);
  updating_ = false;
  retired_.reset();
  // A listener may have re-initialised the skeleton during the update.
  if (state_ && skeleton_) pose();
}

void SkeletonAnimation::submit(RenderQueue& queue, const SortKey& key) {
  if (!skeleton_ || !atlas) return;
  quads_.clear();
  skeleton_->setColor(color);
  skeleton_->collectQuads(quads_);
  Placement at = placementOf(transform());
  if (flipX) at.scale.x = -at.scale.x;
  for (const SkeletonQuad& q : quads_) {
    auto sprite = atlas->getSprite(*q.region);
    if (!sprite || !sprite->texture) {
      // Remembering the name limits the warning to once per region instead of once per submit.
      if (std::find(missing_.begin(), missing_.end(), *q.region) == missing_.end()) {
        missing_.push_back(*q.region);
        Log::warning("skeleton: atlas \"" + atlas->name() + "\" has no region \"" + *q.region +
                     "\"");
      }
      continue;
    }
    RenderQueue::Quad quad;
    quad.texture = sprite->texture.get();
    // Skeleton corners run bottom-left, bottom-right, top-right, top-left; quads start top-left.
    quad.corners[0] = at.apply(q.corners[3]);
    quad.corners[1] = at.apply(q.corners[2]);
    quad.corners[2] = at.apply(q.corners[1]);
    quad.corners[3] = at.apply(q.corners[0]);
    // The lower bound of 1 avoids dividing by zero. A region at x = 32, 64 wide, in a 256-wide
    // texture gets u from 0.125 to 0.375.
    float tw = static_cast<float>(std::max(1, sprite->texture->width()));
    float th = static_cast<float>(std::max(1, sprite->texture->height()));
    float u0 = sprite->x / tw, u1 = (sprite->x + sprite->w) / tw;
    float v0 = sprite->y / th, v1 = (sprite->y + sprite->h) / th;
    quad.uvs[0] = {u0, v0};
    quad.uvs[1] = {u1, v0};
    quad.uvs[2] = {u1, v1};
    quad.uvs[3] = {u0, v1};
    quad.tint = q.color;
    queue.add(key, quad);
  }
}

}  // namespace qv
