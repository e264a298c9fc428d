/*
 * Makes battle figures from templates and tells the component registry how to fill the fields of
 * the components that make them up. CreateFigure instantiates a template and hands back its
 * HeroController, clearing up when there is none. RegisterComponents ties each field name to a
 * setter that turns the registry's generic value into the pointer the component keeps. Pet and
 * boss share one list of figure fields, so a field added there reaches both.
 */
#include "game/battle/BattleFigures.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/TextMesh.h"
#include "game/battle/BossController.h"
#include "game/battle/BossHpText.h"
#include "game/battle/PetController.h"
#include "game/battle/TargetPoint.h"
#include "game/effects/NumberSprite.h"

// Each way to fail has its own log line, and name serves only for those. The caller must be ready
// for null. The returned pointer belongs to a component of the object made under parent, so it is
// good only while that object lives.
HeroController* BattleFigures::CreateFigure(const qv::TemplateStore& store,
                                            const qv::ObjectTemplate* tmpl, const std::string& name,
                                            qv::Transform* parent) {
  if (!tmpl) {
    qv::Log::error("Battle: no figure template " + name + "; the battle goes on without it");
    return nullptr;
  }
  auto made = store.instantiate(*tmpl, parent);
  if (!made) {
    qv::Log::error("Battle: figure template " + name + " does not build: " + made.error());
    return nullptr;
  }
  qv::GameObject* go = made.value();
  auto* figure = go->getComponent<HeroController>();
  if (!figure) {
    qv::Log::error("Battle: figure template " + name + " has no figure component");
    // The object already hangs under parent at this point; without this it would stay in the
    // battle with no figure to drive it.
    qv::destroy(go);
    return nullptr;
  }
  return figure;
}

namespace {
// Works for any component type with these four members. The quoted names are the keys that
// templates use, so renaming a member in C++ does not call for a new string, but changing a string
// breaks the templates that use it.
template <class T>
void figureFields(qv::ComponentRegistry::Builder<T>& b) {
  using qv::FieldType;
  using qv::FieldValue;
  b.field("sourceProject", FieldType::Object,
          [](T& c, const FieldValue& v) {
            // The value carries a game object while the component keeps its transform, hence the
            // step between them. An empty reference sets null, so no earlier pointer lingers.
            c.sourceProject = v.object ? &v.object->transform() : nullptr;
          })
      .field("sourceProjectSkill", FieldType::Object,
             [](T& c, const FieldValue& v) {
               c.sourceProjectSkill = v.object ? &v.object->transform() : nullptr;
             })
      .field("targetTransform", FieldType::ObjectList,
             [](T& c, const FieldValue& v) {
               // Clearing first makes a repeated set replace the list instead of adding to it.
               // Null entries are skipped, so positions can shift: a list of A, null, B ends up as
               // A, B, with B at index 1.
               c.targetTransform.clear();
               for (qv::GameObject* o : v.objects)
                 if (o) c.targetTransform.push_back(&o->transform());
             })
      .field(
          "skeletonAnimation", FieldType::ComponentRef,
          [](T& c, const FieldValue& v) {
            // The cast gives null both for an empty reference and for a component of another type,
            // so the field never holds a pointer of the wrong type.
            c.skeletonAnimation = dynamic_cast<qv::SkeletonAnimation*>(v.component);
          },
          "SkeletonAnimation");
}

// M is deduced from the member passed in, so each setter below casts to exactly its own field's
// type. As with the skeleton above, a mismatch or an empty reference stores null.
template <class M>
void setComponent(M*& member, const qv::FieldValue& v) {
  member = dynamic_cast<M*>(v.component);
}
}  // namespace

void BattleFigures::RegisterComponents(qv::ComponentRegistry& registry) {
  using qv::FieldType;
  using qv::FieldValue;
  // The builder is kept in a named variable because figureFields takes it by non-const reference,
  // which a temporary cannot bind to.
  auto pet = registry.add<PetController>("PetController");
  figureFields(pet);
  auto boss = registry.add<BossController>("BossController");
  figureFields(boss);
  // Only the boss has this field, so it is added on top of the shared ones.
  boss.field("barTransform", FieldType::Object, [](BossController& c, const FieldValue& v) {
    c.barTransform = v.object ? &v.object->transform() : nullptr;
  });
  // Three kinds of field meet in this chain: component references go through setComponent, object
  // references are stored as transforms, and deltaWidthBar is bound straight to its member without
  // a setter.
  registry.add<TargetPoint>("TargetPoint")
      .field(
          "numberLevel", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.numberLevel, v); },
          "NumberSprite")
      .field(
          "maskSprite", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.maskSprite, v); }, "SpriteMask")
      .field(
          "healthBar", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.healthBar, v); },
          "SpriteRenderer")
      .field(
          "healthBarEmpty", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.healthBarEmpty, v); },
          "SpriteRenderer")
      .field(
          "healthBarLayer", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.healthBarLayer, v); },
          "SpriteRenderer")
      .member("deltaWidthBar", &TargetPoint::deltaWidthBar)
      .field("transformInfoSkill", FieldType::Object,
             [](TargetPoint& c, const FieldValue& v) {
               c.transformInfoSkill = v.object ? &v.object->transform() : nullptr;
             })
      .field("transformLevel", FieldType::Object,
             [](TargetPoint& c, const FieldValue& v) {
               c.transformLevel = v.object ? &v.object->transform() : nullptr;
             })
      .field(
          "txtHitPoint", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.txtHitPoint, v); }, "TextMesh")
      .field(
          "txtAngryPoint", FieldType::ComponentRef,
          [](TargetPoint& c, const FieldValue& v) { setComponent(c.txtAngryPoint, v); },
          "TextMesh");
  // Its first reference is to a TargetPoint, the component registered just above, and its second
  // to the TextMesh it is paired with.
  registry.add<BossHpText>("BossHpText")
      .field(
          "targetPoint", FieldType::ComponentRef,
          [](BossHpText& c, const FieldValue& v) { setComponent(c.targetPoint, v); }, "TargetPoint")
      .field(
          "text", FieldType::ComponentRef,
          [](BossHpText& c, const FieldValue& v) { setComponent(c.text, v); }, "TextMesh");
}
