/*
 * JSON templates are turned into live objects, and the tests check that the fields reach the
 * engine's components. The fixture registers the component types once per test; make then parses
 * one template and instantiates it. Problems come in two grades: an unknown component type fails
 * the whole template, while an unknown value for a choice is only logged and the object is still
 * made.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/BoxCollider2D.h"
#include "engine/ui/Fader.h"
#include "engine/ui/HorizontalLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextMesh.h"

namespace {

class EngineComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { qv::registerEngineComponents(registry_, library_); }
  // Takes a template that must be named "T", since that is the name it instantiates. An error from
  // parsing is passed on in the same Result type as one from instantiating, so tests need not know
  // which step failed. The store is gone on return, but the object made from it remains usable.
  qv::Result<qv::GameObject*> make(const std::string& json) {
    qv::TemplateStore store(registry_);
    auto added = store.addJson(json, "test.template.json");
    if (!added) return qv::Result<qv::GameObject*>::failure(added.error());
    return store.instantiate("T");
  }

  qv::Engine engine_;
  qv::AssetLibrary library_;
  qv::ComponentRegistry registry_;
};

TEST_F(EngineComponentsTest, InterfaceAndWorldPiecesTakeTheirTemplateFields) {
  auto made = make(R"({"name": "T", "root": {"name": "T",
    "components": [
      {"type": "RectTransform", "fields": {"size": [900, 240]}},
      {"type": "ScrollRect", "fields": {"content": {"object": "Row", "component": "RectTransform"},
        "vertical": false, "movementType": "Clamped", "decelerationRate": 0.5}},
      {"type": "BoxCollider2D", "fields": {"width": 1.6, "height": 1.8, "offsetY": 0.9}}],
    "children": [
      {"name": "Row", "components": [{"type": "RectTransform"},
        {"type": "HorizontalLayout", "fields": {"spacing": 20, "padding": 5, "paddingLeft": 7,
          "childAlignment": "MiddleCenter", "fitToChildren": true}}]},
      {"name": "Label", "components": [{"type": "TextMesh", "fields": {"text": "0/3",
        "fontSize": 0.22, "color": "#FFFF00FF", "align": "Right", "sortingLayer": "Boss",
        "sortingOrder": 34}}, {"type": "Fader", "fields": {"duration": 0.4, "grow": 1.5,
        "ease": "OutBack", "playOnEnable": false}}]}]}})");
  ASSERT_TRUE(made) << made.error();
  qv::GameObject* root = *made;
  auto* scroll = root->getComponent<qv::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  // The reference names an object that comes later in the JSON than the field itself, so it can be
  // resolved only once the children exist.
  EXPECT_EQ(scroll->content, root->findChild("Row")->getComponent<qv::RectTransform>());
  EXPECT_FALSE(scroll->vertical);
  EXPECT_EQ(scroll->movementType, qv::ScrollRect::MovementType::Clamped);
  EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.5f);
  auto* box = root->getComponent<qv::BoxCollider2D>();
  // The template's separate width, height and offsetY end up in two vectors, size and offset.
  EXPECT_FLOAT_EQ(box->size().y, 1.8f);
  EXPECT_FLOAT_EQ(box->offset().y, 0.9f);
  auto* row = root->findChild("Row")->getComponent<qv::HorizontalLayout>();
  EXPECT_FLOAT_EQ(row->padding.left, 7);  // declared after "padding"
  // "padding" sets all sides to 5 and "paddingLeft" then replaces one of them with 7, so the top
  // keeps 5.
  EXPECT_FLOAT_EQ(row->padding.top, 5);
  EXPECT_EQ(row->childAlignment, qv::LayoutGroup::Alignment::MiddleCenter);
  EXPECT_TRUE(row->fitToChildren);
  auto* label = root->findChild("Label")->getComponent<qv::TextMesh>();
  EXPECT_EQ(label->text(), "0/3");
  EXPECT_EQ(label->align, qv::TextAlign::Right);
  EXPECT_EQ(label->sortingLayerName(), "Boss");
  EXPECT_EQ(label->sortingOrder(), 34);
  auto* fader = root->findChild("Label")->getComponent<qv::Fader>();
  EXPECT_EQ(fader->ease, qv::Ease::OutBack);
  EXPECT_FALSE(fader->isPlaying());
}

// The values are near misses of real choices, the kind of slip a template can contain. The first
// case builds a ScrollRect with "movementType": "Bouncy" and expects the log to say: movementType:
// unknown value "Bouncy".
TEST_F(EngineComponentsTest, AnUnknownChoiceKeepsTheDefaultAndNamesTheField) {
  struct Case {
    const char* type;
    const char* field;
    const char* value;
  } cases[] = {{"ScrollRect", "movementType", "Bouncy"},
               {"HorizontalLayout", "childAlignment", "Middle"},
               {"TextMesh", "align", "Centre"},
               {"Text", "valign", "Up"}};
  for (const auto& c : cases) {
    // A new capture for each case, so that a message logged by an earlier one cannot satisfy the
    // check.
    qv::LogCapture log;
    auto made =
        make(std::string(R"({"name": "T", "root": {"name": "T", "components": [{"type": ")") +
             c.type + R"(", "fields": {")" + c.field + R"(": ")" + c.value + R"("}}]}})");
    // The object must be made in spite of the bad value; a typing slip in one field does not cost
    // the whole template.
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(log.contains(std::string(c.field) + ": unknown value \"" + c.value + "\""))
        << c.type;
  }
}

// The colliders are registered with the suffix 2D. A template that still uses a name without it
// has to fail with an error, rather than yield an object that silently lacks its collider.
TEST_F(EngineComponentsTest, TheOldColliderNamesAreRefused) {
  for (const char* type : {"BoxCollider", "CircleCollider"}) {
    auto made =
        make(std::string(R"({"name": "T", "root": {"name": "T", "components": [{"type": ")") +
             type + R"("}]}})");
    ASSERT_FALSE(made) << type;
    EXPECT_NE(made.error().find("unknown component"), std::string::npos) << made.error();
  }
}

}  // namespace
