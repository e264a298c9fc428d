#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/render/RendererComponent.h"

namespace qv {

class SpriteAtlas;

// A skeleton on a game object: its animation track advances with game time in update, and its
// attachments are drawn from an atlas at the object's transform, on the renderer's sorting layer
// and order (all slots as one unit, in the skeleton's draw order).
class SkeletonAnimation : public RendererComponent {
 public:
  std::shared_ptr<SpriteAtlas> atlas;
  Color color = Color::white();  // multiplies every slot (fades)
  bool flipX = false;
  float timeScale = 1;  // on top of the track's own time scale

  // (Re)creates the skeleton and its track from `data`, keeping listeners added later only.
  void setSkeletonData(std::shared_ptr<const SkeletonData> data);
  bool valid() const { return skeleton_ != nullptr; }
  Skeleton& skeleton() { return *skeleton_; }
  AnimationState& state() { return *state_; }

  // Skin for the next initialize() and for now; false for an unknown skin.
  bool setSkin(const std::string& name);
  const std::string& initialSkinName() const { return initialSkin_; }
  // Back to a fresh skeleton and track in the set-up pose, with the initial skin. Listeners go.
  void initialize();
  std::string currentAnimationName() const;

  void submit(RenderQueue& queue, const SortKey& key) override;

 protected:
  void update() override;

 private:
  void pose();

  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  // A track replaced by initialize() from one of its own listeners lives until its update ends.
  std::unique_ptr<AnimationState> retired_;
  bool updating_ = false;
  std::string initialSkin_;
  std::vector<SkeletonQuad> quads_;
  std::vector<std::string> missing_;  // regions already reported absent
};

}  // namespace qv
