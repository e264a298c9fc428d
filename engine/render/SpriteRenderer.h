#pragma once

#include <memory>

#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"

namespace qv {

// Draws a sprite at its object's world transform, tinted (alpha included), flipped about the
// pivot; sliced sprites stretch over `size` keeping their borders.
class SpriteRenderer : public RendererComponent {
 public:
  enum class DrawMode { Simple, Sliced };

  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false, flipY = false;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  DrawMode drawMode = DrawMode::Simple;
  Vec2 size{1, 1};  // world units, Sliced only

  // World rectangle the sprite covers now (axis-aligned bounds).
  Rect bounds() const;

  void submit(RenderQueue& queue, const SortKey& key) override;

 private:
  std::vector<RenderQueue::Quad> pieces_;
};

}  // namespace qv
