/*
 * Registers the engine's components under the names templates use, giving each one its fields and
 * the setters that copy a parsed value into the component. Setters run later, when a component is
 * filled in, and those for sprites, textures and skeletons query the asset library at that moment.
 * Fields are applied in the order they are declared here, and several setters rely on that, so
 * reordering the chains can change results. Helpers add the field groups that several components
 * share. A name that cannot be resolved is mostly logged rather than stopping the setup.
 */
#include "engine/assets/EngineComponents.h"

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Log.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/input/CircleCollider2D.h"
#include "engine/input/HexagonCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Fader.h"
#include "engine/ui/HorizontalLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "engine/ui/VerticalLayout.h"

namespace qv {
namespace {

// Returns null after logging when the sprite is not in the library. The callers assign the result
// as it is, so a missing sprite also clears whatever the component held before.
std::shared_ptr<Sprite> findSprite(const AssetLibrary& library, const FieldValue& v) {
  auto sprite = library.sprite(v.atlas, v.sprite);
  if (!sprite) Log::error("no sprite " + v.text);
  return sprite;
}

// Adds the two sorting fields to any component with the matching setters. It takes the builder by
// reference, so callers keep the builder in a variable instead of chaining straight from add.
// Called after a component's own fields, it makes these two the last to be set.
template <class T>
void sorting(ComponentRegistry::Builder<T>& b) {
  b.field("sortingLayer", FieldType::Text, [](T& c, const FieldValue& v) {
     c.setSortingLayerName(v.text);
   }).field("sortingOrder", FieldType::Int, [](T& c, const FieldValue& v) {
    c.setSortingOrder(static_cast<int>(v.integer));
  });
}

// A collider's shape offset, one axis per field.
template <class T>
void colliderOffset(ComponentRegistry::Builder<T>& b) {
  // The setter replaces both axes at once, so each field reads the other axis back from the
  // component. A file may therefore give only one of them.
  b.field("offsetX", FieldType::Float, [](T& c, const FieldValue& v) {
     c.setOffset({static_cast<float>(v.number), c.offset().y});
   }).field("offsetY", FieldType::Float, [](T& c, const FieldValue& v) {
    c.setOffset({c.offset().x, static_cast<float>(v.number)});
  });
}

// A name from a fixed list; anything else keeps the default and says which field was wrong.
template <class E, size_t N>
bool pickName(const std::string& text, const std::pair<const char*, E> (&names)[N], E& out,
              const char* field) {
  // The match is exact, including case: "left" does not find "Left". Without a match, out is not
  // touched. The setters here ignore the returned flag, since the error is already logged.
  for (const auto& [name, value] : names) {
    if (text == name) {
      out = value;
      return true;
    }
  }
  Log::error(std::string(field) + ": unknown value \"" + text + "\"");
  return false;
}

// Shared by Text and TextMesh, so both accept the same words.
const std::pair<const char*, TextAlign> kAligns[] = {
    {"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}};
const std::pair<const char*, TextVAlign> kVAligns[] = {
    {"Top", TextVAlign::Top}, {"Middle", TextVAlign::Middle}, {"Bottom", TextVAlign::Bottom}};

// The fields common to the horizontal and vertical layouts. "padding" is declared before the four
// single sides, so a side given on its own wins whatever the order in the file: padding 8 with
// paddingTop 20 gives 8 on three sides and 20 at the top.
template <class T>
void layoutFields(ComponentRegistry::Builder<T>& b) {
  b.member("spacing", &T::spacing)
      .field("padding", FieldType::Float,
             [](T& c, const FieldValue& v) {
               float p = static_cast<float>(v.number);
               c.padding = {p, p, p, p};
             })
      .field("paddingLeft", FieldType::Float,
             [](T& c, const FieldValue& v) { c.padding.left = static_cast<float>(v.number); })
      .field("paddingRight", FieldType::Float,
             [](T& c, const FieldValue& v) { c.padding.right = static_cast<float>(v.number); })
      .field("paddingTop", FieldType::Float,
             [](T& c, const FieldValue& v) { c.padding.top = static_cast<float>(v.number); })
      .field("paddingBottom", FieldType::Float,
             [](T& c, const FieldValue& v) { c.padding.bottom = static_cast<float>(v.number); })
      .field("childAlignment", FieldType::Text,
             [](T& c, const FieldValue& v) {
               // The layout's own parser decides which names are valid, so no list of them is kept
               // here.
               if (!LayoutGroup::parseAlignment(v.text, c.childAlignment)) {
                 Log::error("childAlignment: unknown value \"" + v.text + "\"");
               }
             })
      .member("childControlWidth", &T::childControlWidth)
      .member("childControlHeight", &T::childControlHeight)
      .member("fitToChildren", &T::fitToChildren);
}

}  // namespace

// The library is kept by pointer inside the setters, so it must outlive every use of the
// registered types. Nothing is looked up during registration, so assets may be added to the
// library afterwards. No type here declares a base, so each stands in only for its own name, and
// running this again on the same registry replaces the types.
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

  // Writes the component's data members directly, under the same two field names that the sorting
  // helper uses elsewhere.
  registry.add<SortingGroup>("SortingGroup")
      .member("sortingLayer", &SortingGroup::sortingLayerName)
      .member("sortingOrder", &SortingGroup::sortingOrder);

  // Width and height each write one axis of size, so giving one leaves the other at its earlier
  // value.
  registry.add<SpriteMask>("SpriteMask")
      .field("sprite", FieldType::Sprite,
             [lib](SpriteMask& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .field("width", FieldType::Float,
             [](SpriteMask& c, const FieldValue& v) { c.size.x = static_cast<float>(v.number); })
      .field("height", FieldType::Float,
             [](SpriteMask& c, const FieldValue& v) { c.size.y = static_cast<float>(v.number); });

  auto line = registry.add<LineRenderer>("LineRenderer");
  // The template field is called "sprite" as on the other components, but it fills the line's
  // texture.
  line.field("sprite", FieldType::Sprite,
             [lib](LineRenderer& c, const FieldValue& v) { c.texture = findSprite(*lib, v); })
      .member("width", &LineRenderer::width)
      .member("color", &LineRenderer::color)
      .member("scrollSpeed", &LineRenderer::scrollSpeed)
      .member("useWorldSpace", &LineRenderer::useWorldSpace);
  sorting(line);

  // A burst of `count` particles at the start of each cycle, or a steady stream when looping.
  auto particles = registry.add<ParticleSystem>("ParticleSystem");
  // The order matters for the last field: "count" reads the duration set by "lifetime" and the
  // flag set by "loop", so both must stay declared before it.
  particles
      .field("sprite", FieldType::Sprite,
             [lib](ParticleSystem& c, const FieldValue& v) { c.sprite = findSprite(*lib, v); })
      .field(
          "color", FieldType::Color,
          [](ParticleSystem& c, const FieldValue& v) { c.emitter.settings.startColor = v.color; })
      .field("lifetime", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto t = static_cast<float>(v.number);
               // The given time is the upper end of a range, and it is also the length of a cycle.
               // A lifetime of 2 gives particles between 1.6 and 2 and a duration of 2.
               c.emitter.settings.startLifetime = {t * 0.8f, t};
               c.emitter.settings.duration = t;
             })
      .field("speed", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto s = static_cast<float>(v.number);
               // The value is the top speed and half of it the lowest: 4 gives a range of 2 to 4.
               c.emitter.settings.startSpeed = {s * 0.5f, s};
             })
      .field("startSize", FieldType::Float,
             [](ParticleSystem& c, const FieldValue& v) {
               auto s = static_cast<float>(v.number);
               // As with speed, the value is the upper end: 10 gives sizes from 7 to 10.
               c.emitter.settings.startSize = {s * 0.7f, s};
             })
      .field("loop", FieldType::Bool,
             [](ParticleSystem& c, const FieldValue& v) { c.emitter.settings.looping = v.flag; })
      .field("count", FieldType::Int, [](ParticleSystem& c, const FieldValue& v) {
        auto& s = c.emitter.settings;
        int n = static_cast<int>(v.integer);
        if (s.looping) {
          // Spreads the count over one cycle: 10 particles with a duration of 2 give a rate of 5.
          // The lower bound of 0.05 avoids dividing by zero and caps the rate for very short
          // cycles: a duration of 0.01 gives 200 instead of 1000.
          s.rateOverTime = static_cast<float>(n) / std::max(0.05f, s.duration);
        } else {
          // The steady rate is switched off so that only the burst emits. The assignment replaces
          // any earlier burst list with a single burst of n at time 0.
          s.rateOverTime = 0;
          s.bursts = {{0.0f, n}};
        }
        // Applies to both modes, but only when the file gives "count". Otherwise the spread, rate
        // and bursts keep the values they had.
        s.spread = 180;
      });
  sorting(particles);

  auto skeleton = registry.add<SkeletonAnimation>("SkeletonAnimation");
  // "skeleton" has to come first, because the setters for skin, animation and loop do nothing
  // until the component has valid skeleton data.
  skeleton
      .field("skeleton", FieldType::Text,
             [lib](SkeletonAnimation& c, const FieldValue& v) {
               auto data = lib->skeleton(v.text);
               // A missing skeleton leaves the component's atlas and data as they were, unlike a
               // missing sprite, which is assigned as null.
               if (!data) {
                 Log::error("no skeleton " + v.text);
                 return;
               }
               // The atlas name is read from the data, so this must come before the next line
               // moves the data away.
               c.atlas = lib->atlas(data->atlas());
               c.setSkeletonData(std::move(data));
             })
      .field("skin", FieldType::Text,
             [](SkeletonAnimation& c, const FieldValue& v) {
               // Without a valid skeleton the skin is skipped silently, as the missing skeleton is
               // what needs reporting. Only a skin that a valid skeleton refuses is logged.
               if (c.valid() && !c.setSkin(v.text)) Log::error("no skin " + v.text);
             })
      .field("animation", FieldType::Text,
             [](SkeletonAnimation& c, const FieldValue& v) {
               // Starts the animation looping, which is what a file without a "loop" field gets.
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
               // The result is assigned before the check, so a missing texture leaves the
               // component without one.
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
             [](Text& c, const FieldValue& v) { pickName(v.text, kAligns, c.align, "align"); })
      .field("valign", FieldType::Text,
             [](Text& c, const FieldValue& v) { pickName(v.text, kVAligns, c.valign, "valign"); })
      .member("wrap", &Text::wrap)
      .member("richText", &Text::richText)
      .member("outline", &Text::outline)
      .member("outlineColor", &Text::outlineColor)
      .member("outlineWidth", &Text::outlineWidth)
      .member("raycastTarget", &Text::raycastTarget);
  registry.add<Button>("Button").member("pressScale", &Button::pressScale);
  registry.add<CanvasGroup>("CanvasGroup")
      .member("alpha", &CanvasGroup::alpha)
      .member("interactable", &CanvasGroup::interactable)
      .member("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  registry.add<Canvas>("Canvas")
      .member("referenceResolution", &Canvas::referenceResolution)
      .member("sortingOrder", &Canvas::sortingOrder);
  // Has no fields to set, but must be registered so that templates can name it.
  registry.add<RectMask>("RectMask");
  auto row = registry.add<HorizontalLayout>("HorizontalLayout");
  layoutFields(row);
  auto column = registry.add<VerticalLayout>("VerticalLayout");
  layoutFields(column);
  // This array is local, so the movementType setter captures a copy of it. The alignment lists are
  // at namespace scope and need no capture.
  const std::pair<const char*, ScrollRect::MovementType> movements[] = {
      {"Unrestricted", ScrollRect::MovementType::Unrestricted},
      {"Elastic", ScrollRect::MovementType::Elastic},
      {"Clamped", ScrollRect::MovementType::Clamped}};
  registry.add<ScrollRect>("ScrollRect")
      .field(
          "content", FieldType::ComponentRef,
          [](ScrollRect& c, const FieldValue& v) {
            // The cast gives null when the reference is null or is not a RectTransform, which
            // leaves the scroll rect without content. The type name passed after this setter
            // records which component the field needs.
            c.content = dynamic_cast<RectTransform*>(v.component);
          },
          "RectTransform")
      .member("horizontal", &ScrollRect::horizontal)
      .member("vertical", &ScrollRect::vertical)
      .field("movementType", FieldType::Text,
             [movements](ScrollRect& c, const FieldValue& v) {
               pickName(v.text, movements, c.movementType, "movementType");
             })
      .member("elasticity", &ScrollRect::elasticity)
      .member("inertia", &ScrollRect::inertia)
      .member("decelerationRate", &ScrollRect::decelerationRate);

  // Effects and world text.
  registry.add<Fader>("Fader")
      .member("duration", &Fader::duration)
      .member("grow", &Fader::grow)
      .field("ease", FieldType::Easing,
             [](Fader& c, const FieldValue& v) { c.ease = parseEaseOr(v.text, c.ease); })
      .member("fadeIn", &Fader::fadeIn)
      .member("playOnEnable", &Fader::playOnEnable)
      .member("deactivateOnEnd", &Fader::deactivateOnEnd);
  auto text = registry.add<TextMesh>("TextMesh");
  // Uses the same field names and alignment words as the interface Text, but has no wrap or
  // raycastTarget field.
  text.field("text", FieldType::Text, [](TextMesh& c, const FieldValue& v) { c.setText(v.text); })
      .member("font", &TextMesh::font)
      .member("fontSize", &TextMesh::fontSize)
      .member("color", &TextMesh::color)
      .field("align", FieldType::Text,
             [](TextMesh& c, const FieldValue& v) { pickName(v.text, kAligns, c.align, "align"); })
      .field(
          "valign", FieldType::Text,
          [](TextMesh& c, const FieldValue& v) { pickName(v.text, kVAligns, c.valign, "valign"); })
      .member("richText", &TextMesh::richText)
      .member("outline", &TextMesh::outline)
      .member("outlineColor", &TextMesh::outlineColor)
      .member("outlineWidth", &TextMesh::outlineWidth);
  // World text takes part in layer sorting, so it gets the sorting fields that the interface Text
  // above does not have.
  sorting(text);

  // Pointer shapes in the world.
  auto box = registry.add<BoxCollider2D>("BoxCollider2D");
  box.field("width", FieldType::Float,
            [](BoxCollider2D& c, const FieldValue& v) {
              // Size is set as a whole, so the current height is read back and kept. With width 3
              // and height 2 in a file, the size becomes 3 by the old height, then 3 by 2.
              c.setSize({static_cast<float>(v.number), c.size().y});
            })
      .field("height", FieldType::Float, [](BoxCollider2D& c, const FieldValue& v) {
        c.setSize({c.size().x, static_cast<float>(v.number)});
      });
  // The offset fields are added after the shape's own, so they are set once the size is in place.
  colliderOffset(box);
  auto circle = registry.add<CircleCollider2D>("CircleCollider2D");
  circle.field("radius", FieldType::Float, [](CircleCollider2D& c, const FieldValue& v) {
    c.setRadius(static_cast<float>(v.number));
  });
  colliderOffset(circle);
  auto hexagon = registry.add<HexagonCollider2D>("HexagonCollider2D");
  hexagon
      .field("radius", FieldType::Float,
             [](HexagonCollider2D& c, const FieldValue& v) {
               c.setRadius(static_cast<float>(v.number));
             })
      .field("flatTop", FieldType::Bool,
             [](HexagonCollider2D& c, const FieldValue& v) { c.setFlatTop(v.flag); });
  colliderOffset(hexagon);
}

}  // namespace qv
