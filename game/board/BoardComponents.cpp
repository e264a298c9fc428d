/*
 * Ties the names found in object templates to C++ types and fields. Plain values are bound by
 * pointer to member, while references go through small setters that turn a FieldValue into a
 * transform, a component pointer or an ObjRef. A reference the template leaves out becomes null,
 * so the components have to cope with unset fields. Some types are registered without fields,
 * which still lets a template name them.
 */
#include "game/board/BoardComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/AppearImage.h"
#include "game/board/CoverAnimation.h"
#include "game/board/EffectHitText.h"
#include "game/board/HexBlocker.h"
#include "game/board/HexaController.h"
#include "game/board/LineP2PEffect.h"
#include "game/effects/ConnectionWeakAnimation.h"
#include "game/effects/NumberSprite.h"
#include "game/effects/ObjectMoving.h"
#include "game/effects/Rotate.h"
#include "game/effects/RotateLooping.h"

using qv::FieldType;
using qv::FieldValue;

namespace {
// The line effect keeps its markers as ObjRef instead of raw pointers, so a marker destroyed
// during play reads as null.
qv::ObjRef<qv::GameObject> objectOf(const FieldValue& v) {
  return qv::ObjRef<qv::GameObject>(v.object);
}
}  // namespace

// The strings are the contract with the templates: a C++ member can be renamed freely, a string
// only together with the templates that use it.
void RegisterBoardComponents(qv::ComponentRegistry& r) {
  r.add<HexaController>("HexaController")
      .field("transformSprite", FieldType::Object,
             [](HexaController& c, const FieldValue& v) {
               // One template field fills two members: the transform of the picture object and the
               // renderer on that same object. MakeBoardObject sets the same pair by hand.
               c.transformSprite = v.object ? &v.object->transform() : nullptr;
               c.spriteImage = v.object ? v.object->getComponent<qv::SpriteRenderer>() : nullptr;
             })
      .field("textMeshPro", FieldType::ComponentRef,
             [](HexaController& c, const FieldValue& v) { c.textMeshPro = v.component; });
  r.add<HexBlocker>("HexBlocker")
      .field("goBlocker", FieldType::ObjectList, [](HexBlocker& c, const FieldValue& v) {
        // Walks the component's slots, not the template's list: with four objects given, the slots
        // from index 4 on become null, and entries beyond the last slot are ignored. The order
        // matters, since MakeBoardObject gives the wall at index i its own angle.
        for (size_t i = 0; i < c.goBlocker.size(); ++i)
          c.goBlocker[i] =
              qv::ObjRef<qv::GameObject>(i < v.objects.size() ? v.objects[i] : nullptr);
      });
  r.add<LineP2PEffect>("LineP2PEffect")
      .member("textureScrollSpeed", &LineP2PEffect::textureScrollSpeed)
      .member("textureLengthScale", &LineP2PEffect::textureLengthScale)
      .field("startMarker", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.startMarker = objectOf(v); })
      .field("endMarker", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.endMarker = objectOf(v); })
      .field("currentMarker", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.currentMarker = objectOf(v); })
      .field("ParticleStar", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.ParticleStar = objectOf(v); })
      .field("ParticleStarCurrent1", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.ParticleStarCurrent1 = objectOf(v); })
      .field("ParticleStarCurrent2", FieldType::Object,
             [](LineP2PEffect& c, const FieldValue& v) { c.ParticleStarCurrent2 = objectOf(v); });
  r.add<ConnectionWeakAnimation>("ConnectionWeakAnimation")
      .member("targetFrame", &ConnectionWeakAnimation::targetFrame)
      .member("min", &ConnectionWeakAnimation::min)
      .member("max", &ConnectionWeakAnimation::max);
  r.add<CoverAnimation>("CoverAnimation");
  r.add<AppearImage>("AppearImage")
      .field(
          "spriteRenderer", FieldType::ComponentRef,
          [](AppearImage& c, const FieldValue& v) {
            // A component of another type becomes null here, and StartEffect then searches the
            // object for a renderer itself.
            c.spriteRenderer = dynamic_cast<qv::SpriteRenderer*>(v.component);
          },
          "SpriteRenderer")
      .field("transformParticle", FieldType::Object, [](AppearImage& c, const FieldValue& v) {
        // The template names an object but the component keeps its transform; StartEffect leaves
        // the particle out when this is null.
        c.transformParticle = v.object ? &v.object->transform() : nullptr;
      });
  r.add<ObjectMoving>("ObjectMoving");
  r.add<EffectHitText>("EffectHitText")
      .field(
          "numberSprite", FieldType::ComponentRef,
          [](EffectHitText& c, const FieldValue& v) {
            c.numberSprite = dynamic_cast<NumberSprite*>(v.component);
          },
          "NumberSprite");
  r.add<NumberSprite>("NumberSprite")
      .member("distance", &NumberSprite::distance)
      .field(
          "spriteRenderers", FieldType::ComponentList,
          [](NumberSprite& c, const FieldValue& v) {
            // Clearing first makes a second application replace the list instead of extending it.
            // An entry that is not a SpriteRenderer stays in the list as null, so the others keep
            // their positions.
            c.spriteRenderers.clear();
            for (qv::Component* comp : v.components)
              c.spriteRenderers.push_back(dynamic_cast<qv::SpriteRenderer*>(comp));
          },
          "SpriteRenderer");
  r.add<Rotate>("Rotate");
  r.add<RotateLooping>("RotateLooping").member("RotateSpeed", &RotateLooping::RotateSpeed);
}
