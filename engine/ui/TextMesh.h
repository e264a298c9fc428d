#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RendererComponent.h"
#include "engine/ui/TextLayout.h"

namespace qv {

class Texture;

// Text drawn in the world at its object's transform, sorted with the sprites by its sorting layer
// and order. It shares the interface Text's layout, rich-text colour tags and glyph cache; sizes
// are world units and the text is rendered at the camera's pixels per unit so it stays crisp.
// By default it is centred on the object's position; lines break only at "\n".
class TextMesh : public RendererComponent {
 public:
  using Align = TextAlign;
  using VAlign = TextVAlign;

  std::string font;  // empty: the fallback font
  float fontSize = 0.3f;
  Color color = Color::white();
  Align align = Align::Center;
  VAlign valign = VAlign::Middle;
  bool richText = true;
  bool outline = false;
  Color outlineColor = Color::black();
  float outlineWidth = 0.02f;

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  std::vector<TextRun> runs() const;

  // The laid-out words in the object's local units (x right, y down from the block's anchor
  // line) at `pixelsPerUnit` output pixels per local unit.
  std::vector<TextLayout::Piece> layout(float pixelsPerUnit) const;

  void submit(RenderQueue& queue, const SortKey& key) override;

 private:
  TextLayout::Format format() const;

  std::string text_;
  // The textures of the last submit: the queue holds raw pointers until it has drawn.
  std::vector<std::shared_ptr<Texture>> held_;
};

}  // namespace qv
