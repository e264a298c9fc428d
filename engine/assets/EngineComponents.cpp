#include "engine/assets/EngineComponents.h"

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace qv {
namespace {

std::shared_ptr<Sprite> findSprite(const AssetLibrary& library, const FieldValue& v) {
  auto sprite = library.sprite(v.atlas, v.sprite);
  if (!sprite) Log::error("no sprite " + v.text);
  return sprite;
}

template <class T>
void sorting(ComponentRegistry::Builder<T>& b) {
  b.field("sortingLayer", FieldType::Text, [](T& c, const FieldValue& v) {
     c.setSortingLayerName(v.text);
   }).field("sortingOrder", FieldType::Int, [](T& c, const FieldValue& v) {
    c.setSortingOrder(static_cast<int>(v.integer));
  });
}

}  // namespace

void registerEngineComponents(ComponentRegistry& registry, const AssetLibrary& library) {
  const AssetLibrary* lib = &library;

  auto sprite = registry.add<SpriteRenderer>("SpriteRenderer");
  sprite
      .field("sprite", FieldType::Sprite,
             [lib](SpriteRenderer& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .member("color", &SpriteRenderer::color)
      .member("flipX", &SpriteRenderer::flipX)
      .member("flipY", &SpriteRenderer::flipY);
  sorting(sprite);

  registry.add<SortingGroup>("SortingGroup")
      .member("sortingLayer", &SortingGroup::sortingLayerName)
      .member("sortingOrder", &SortingGroup::sortingOrder);

  registry.add<SpriteMask>("SpriteMask")
      .field("sprite", FieldType::Sprite,
             [lib](SpriteMask& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .field("width", FieldType::Float,
             [](SpriteMask& c, const FieldValue& v) { c.size.x = static_cast<float>(v.number); })
      .field("height", FieldType::Float,
             [](SpriteMask& c, const FieldValue& v) { c.size.y = static_cast<float>(v.number); });

  auto line = registry.add<LineRenderer>("LineRenderer");
  line.field("sprite", FieldType::Sprite,
             [lib](LineRenderer& c, const FieldValue& v) { c.texture = findSprite(*lib, v); })
      .member("width", &LineRenderer::width)
      .member("color", &LineRenderer::color)
      .member("scrollSpeed", &LineRenderer::scrollSpeed)
      .member("useWorldSpace", &LineRenderer::useWorldSpace);
  sorting(line);

  // A burst of `count` particles at the start of each cycle, or a steady stream when looping.
  auto particles = registry.add<ParticleSystem>("ParticleSystem");
  particles
      .field("sprite", FieldType::Sprite,
             [lib](ParticleSystem& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .field(
          "color", FieldType::Color,
          [](ParticleSystem& c, const FieldValue& v) { c.emitter.settings.startColor = v.color; })
      .field("lifetime", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto t = static_cast<float>(v.number);
               c.emitter.settings.startLifetime = {t * 0.8f, t};
               c.emitter.settings.duration = t;
             })
      .field("speed", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto s = static_cast<float>(v.number);
               c.emitter.settings.startSpeed = {s * 0.5f, s};
             })
      .field("startSize", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto s = static_cast<float>(v.number);
               c.emitter.settings.startSize = {s * 0.7f, s};
             })
      .field("loop", FieldType::Bool,
             [](ParticleSystem& c, const FieldValue& v) { c.emitter.settings.looping = v.flag; })
      .field("count", FieldType::Int, [](ParticleSystem& c, const FieldValue& v) {
        auto& s = c.emitter.settings;
        int n = static_cast<int>(v.integer);
        if (s.looping) {
          s.rateOverTime = static_cast<float>(n) / std::max(0.05f, s.duration);
        } else {
          s.rateOverTime = 0;
          s.bursts = {{0.0f, n}};
        }
        s.spread = 180;
      });
  sorting(particles);

  auto skeleton = registry.add<SkeletonAnimation>("SkeletonAnimation");
  skeleton
      .field("skeleton", FieldType::Text,
             [lib](SkeletonAnimation& c, const FieldValue& v) {
               auto data = lib->skeleton(v.text);
               if (!data) {
                 Log::error("no skeleton " + v.text);
                 return;
               }
               c.atlas = lib->atlas(data->atlas());
               c.setSkeletonData(std::move(data));
             })
      .field("skin", FieldType::Text,
             [](SkeletonAnimation& c, const FieldValue& v) {
               if (c.valid() && !c.setSkin(v.text)) Log::error("no skin " + v.text);
             })
      .field("animation", FieldType::Text,
             [](SkeletonAnimation& c, const FieldValue& v) {
               if (c.valid()) c.state().setAnimation(v.text, true);
             })
      .field("loop", FieldType::Bool, [](SkeletonAnimation& c, const FieldValue& v) {
        // Declared after "animation": replays the start-up animation with this looping.
        if (c.valid() && !v.flag) {
          std::string current = c.currentAnimationName();
          if (!current.empty()) c.state().setAnimation(current, false);
        }
      });
  sorting(skeleton);

  // Interface: layout, pictures, texts, groups.
  registry.add<RectTransform>("RectTransform")
      .member("anchorMin", &RectTransform::anchorMin)
      .member("anchorMax", &RectTransform::anchorMax)
      .member("pivot", &RectTransform::pivot)
      .member("size", &RectTransform::sizeDelta)
      .member("position", &RectTransform::anchoredPosition);
  registry.add<Image>("Image")
      .field("sprite", FieldType::Sprite,
             [lib](Image& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .member("color", &Image::color)
      .member("raycastTarget", &Image::raycastTarget)
      .member("fillAmount", &Image::fillAmount);
  registry.add<RawImage>("RawImage")
      .field("texture", FieldType::Text,
             [lib](RawImage& c, const FieldValue& v) {
               c.texture = lib->texture(v.text);
               if (!c.texture) Log::error("no texture " + v.text);
             })
      .member("color", &RawImage::color)
      .member("raycastTarget", &RawImage::raycastTarget);
  registry.add<Text>("Text")
      .field("text", FieldType::Text, [](Text& c, const FieldValue& v) { c.setText(v.text); })
      .member("font", &Text::font)
      .member("fontSize", &Text::fontSize)
      .member("color", &Text::color)
      .field("align", FieldType::Text,
             [](Text& c, const FieldValue& v) {
               c.align = v.text == "Center"  ? Text::Align::Center
                         : v.text == "Right" ? Text::Align::Right
                                             : Text::Align::Left;
             })
      .member("outline", &Text::outline)
      .member("outlineColor", &Text::outlineColor)
      .member("raycastTarget", &Text::raycastTarget);
  registry.add<Button>("Button").member("pressScale", &Button::pressScale);
  registry.add<CanvasGroup>("CanvasGroup")
      .member("alpha", &CanvasGroup::alpha)
      .member("interactable", &CanvasGroup::interactable)
      .member("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  registry.add<Canvas>("Canvas")
      .member("referenceResolution", &Canvas::referenceResolution)
      .member("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace qv
