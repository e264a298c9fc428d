#pragma once

#include <memory>
#include <vector>

#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"

namespace qv {

// A straight line between two points, `width` world units wide. With a texture in Tile mode the
// texture repeats every 1 / textureTilesPerUnit world units along the line, shifted by
// textureOffset (in repeats); scrollSpeed adds to the offset every frame (repeats per second), so
// the texture flows from the first point to the second. Stretch mode fits the texture once.
class LineRenderer : public RendererComponent {
 public:
  enum class TextureMode { Stretch, Tile };

  bool useWorldSpace = true;  // false: the points are in the object's local space
  Color color = Color::white();
  float width = 0.1f;
  std::shared_ptr<Sprite> texture;
  TextureMode textureMode = TextureMode::Tile;
  float textureTilesPerUnit = 1;
  float textureOffset = 0;
  float scrollSpeed = 0;

  int positionCount() const { return 2; }
  Vec3 getPosition(int index) const { return points_[index == 0 ? 0 : 1]; }
  void setPosition(int index, Vec3 point) { points_[index == 0 ? 0 : 1] = point; }
  void setPositions(Vec3 a, Vec3 b) {
    points_[0] = a;
    points_[1] = b;
  }
  // The two points in world space.
  Vec2 worldStart() const;
  Vec2 worldEnd() const;

  void submit(RenderQueue& queue, const SortKey& key) override;

 protected:
  void update() override;

 private:
  Vec3 points_[2];
  std::vector<RenderQueue::Quad> pieces_;
};

}  // namespace qv
