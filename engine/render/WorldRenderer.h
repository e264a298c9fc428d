#pragma once

#include "engine/render/RenderQueue.h"

namespace qv {

class Camera;
class Engine;
class GameObject;
class Renderer;

// Draws the world of an engine's loaded scenes: walks every active object (scenes in load order,
// each in hierarchy order), collects the quads of enabled renderer components with their sort
// keys and the rectangles of enabled sprite masks, then sorts and draws them.
//
// Drawing order (first drawn is at the back):
//   1. sorting layer, by its rank in SortingLayers ("Default" < "Boss" < "Pet" < "Effect" <
//      "Popup" < "Editor" < layers the content adds);
//   2. sorting order within the layer, lower first;
//   3. sorting groups: a SortingGroup's subtree is one unit placed by the group's own layer and
//      order; inside it the members sort by their own layer and order (nested groups the same
//      way), and nothing outside the group lands between its members;
//   4. equal so far: the larger world z first (farther from the camera), then the one met first
//      in the walk (earlier scene, parent before child, earlier sibling first).
// Marks a component whose object's subtree is drawn by the component itself (figures shown inside
// the interface): the world pass leaves that subtree out.
class DrawsOwnSubtree {
 public:
  virtual ~DrawsOwnSubtree() = default;
};

class WorldRenderer {
 public:
  void render(Engine& engine, Renderer& renderer, const Camera& camera);
  // Collects without drawing (tests look at the queue).
  void collect(Engine& engine);
  // Collects the subtrees below root (not root's own renderers), as the world pass would;
  // renderer: the back end the quads will be drawn with (world text makes textures), or null.
  void collectBelow(GameObject& root, Renderer* renderer = nullptr);
  const RenderQueue& queue() const { return queue_; }

 private:
  void visit(GameObject& object, SortKey groups);

  RenderQueue queue_;
  uint32_t seq_ = 0;
};

}  // namespace qv
