/*
 * Registers two small component types, feeds JSON templates to a store and checks the object trees
 * that come out. The fixture prepares "Bar" and "Boss", and Boss nests Bar, so one copy covers
 * nesting, placement and references together. Faults surface at two stages: addJson refuses a file
 * whose shape is wrong, while validate and instantiate refuse what can only be judged with the
 * registry or the other templates. Scene descriptions follow the same split between parse and
 * validate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneDescription.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace {

struct Picture : qv::Component {
  std::string atlas, sprite;
  qv::Color tint{1, 1, 1, 1};
  int order = 0;
};

// Holds one member for each sort of value a template can set. The defaults differ from what "Boss"
// gives, so a field that was never set shows up in the checks.
struct Gauge : qv::Component {
  int hp = 0;
  float speed = 0;
  bool boss = false;
  std::string label;
  std::string ease;
  qv::Vec3 offset;
  std::vector<std::int64_t> turns;
  qv::GameObject* anchor = nullptr;
  Picture* bar = nullptr;
  std::vector<qv::GameObject*> walls;
  // Tells three outcomes apart: -1 means awake never ran, 0 that it ran before the fields were
  // set, and 1200 that it ran after them.
  int hpAtAwake = -1;
  void awake() override { hpAtAwake = hp; }
};

class TemplateStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.add<Picture>("Picture")
        .field("sprite", qv::FieldType::Sprite,
               [](Picture& p, const qv::FieldValue& v) {
                 // One JSON string fills two members, which is why this field needs a setter:
                 // "Battle/fill" arrives as atlas "Battle" and sprite "fill".
                 p.atlas = v.atlas;
                 p.sprite = v.sprite;
               })
        .member("tint", &Picture::tint)
        .member("order", &Picture::order);
    // Plain members are bound directly; the others name their field type because the C++ type does
    // not tell enough. "ease" is a string like "label", but as an Easing it refuses unknown curve
    // names. The static_cast in "bar" relies on the trailing "Picture": a reference to another
    // component type is refused before the setter could receive it.
    registry.add<Gauge>("Gauge")
        .member("hp", &Gauge::hp)
        .member("speed", &Gauge::speed)
        .member("boss", &Gauge::boss)
        .member("label", &Gauge::label)
        .member("offset", &Gauge::offset)
        .field("ease", qv::FieldType::Easing,
               [](Gauge& g, const qv::FieldValue& v) { g.ease = v.text; })
        .field("turns", qv::FieldType::IntList,
               [](Gauge& g, const qv::FieldValue& v) { g.turns = v.integers; })
        .field("anchor", qv::FieldType::Object,
               [](Gauge& g, const qv::FieldValue& v) { g.anchor = v.object; })
        .field(
            "bar", qv::FieldType::ComponentRef,
            [](Gauge& g, const qv::FieldValue& v) { g.bar = static_cast<Picture*>(v.component); },
            "Picture")
        .field("walls", qv::FieldType::ObjectList,
               [](Gauge& g, const qv::FieldValue& v) { g.walls = v.objects; });

    // "Fill" carries the values that must survive nesting: its own position, an order of 3 and a
    // tint whose last two hex digits are the alpha.
    ASSERT_TRUE(store.addJson(R"({"name": "Bar", "root": {
      "name": "Bar", "components": [{"type": "Picture", "fields": {"sprite": "Battle/hpBarBoss1"}}],
      "children": [{"name": "Fill", "position": [0.5, 0, 0],
                    "components": [{"type": "Picture", "fields": {"sprite": "Battle/fill", "order": 3,
                                                                  "tint": "#FF000080"}}]}]}})",
                              "Bar.template.json"));
    // The reference paths here start at Boss: "Points/P2" goes down two levels, "." is Boss
    // itself, and "Health/Fill" passes through the nested Bar under its new name. "bar" names only
    // an object, so the component to take from it follows from the declared "Picture". Vectors may
    // give two numbers, as "offset" does.
    ASSERT_TRUE(store.addJson(R"({"name": "Boss", "root": {
      "name": "Boss", "tag": "Boss", "scale": [2, 2, 1],
      "components": [{"type": "Gauge", "fields": {
          "hp": 1200, "speed": 1.5, "boss": true, "label": "Cinder", "ease": "OutBack",
          "offset": [1, 2], "turns": [2, 0, 1],
          "anchor": {"object": "Points/P2"},
          "bar": {"object": "Health/Fill"},
          "walls": [{"object": "Points/P1"}, {"object": "."}]}}],
      "children": [
        {"template": "Bar", "name": "Health", "position": [0, 2.1, 0]},
        {"name": "Points", "active": false, "children": [{"name": "P1"}, {"name": "P2", "position": [1, 1]}]}
      ]}})",
                              "Boss.template.json"));
  }

  qv::Engine engine;
  qv::ComponentRegistry registry;
  // Must stay below registry, because members are built in declaration order and this initializer
  // uses it.
  qv::TemplateStore store{registry};
};

}  // namespace

TEST_F(TemplateStoreTest, InstantiatesNestedTemplatesWithReferencesInsideTheCopy) {
  auto made = store.instantiate("Boss");
  // Stops the test here on failure, since the next line dereferences the result.
  ASSERT_TRUE(made) << made.error();
  qv::GameObject* boss = *made;
  EXPECT_EQ(boss->name(), "Boss");
  EXPECT_EQ(boss->tag(), "Boss");
  EXPECT_TRUE(boss->activeSelf());
  EXPECT_EQ(boss->transform().localScale().x, 2.0f);

  auto* gauge = boss->getComponent<Gauge>();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->hpAtAwake, 1200);  // values were in place before awake
  EXPECT_EQ(gauge->speed, 1.5f);
  EXPECT_TRUE(gauge->boss);
  EXPECT_EQ(gauge->label, "Cinder");
  EXPECT_EQ(gauge->ease, "OutBack");
  EXPECT_EQ(gauge->offset.y, 2.0f);
  EXPECT_EQ(gauge->turns, (std::vector<std::int64_t>{2, 0, 1}));

  // The name given at the place of nesting replaces the template root's own name, "Bar".
  qv::GameObject* health = boss->findChild("Health");
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->transform().localPosition().y, 2.1f);  // the copy's own placement
  qv::GameObject* fill = boss->findChild("Health/Fill");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->transform().localPosition().x, 0.5f);  // the nested template's own
  // Comparing pointers, not values, shows that the reference leads to the Picture inside this very
  // copy.
  EXPECT_EQ(gauge->bar, fill->getComponent<Picture>());
  EXPECT_EQ(gauge->bar->sprite, "fill");
  EXPECT_EQ(gauge->bar->atlas, "Battle");
  EXPECT_EQ(gauge->bar->order, 3);
  // The tint "#FF000080" ends in hex 80, which is 128, so alpha is 128 / 255, about 0.502.
  EXPECT_NEAR(gauge->bar->tint.a, 128 / 255.0f, 1e-4);

  EXPECT_EQ(gauge->anchor, boss->findChild("Points/P2"));
  ASSERT_EQ(gauge->walls.size(), 2u);
  EXPECT_EQ(gauge->walls[0], boss->findChild("Points/P1"));
  EXPECT_EQ(gauge->walls[1], boss);
  // Points is inactive, yet the lookups of P1 and P2 above went through it: findChild does not
  // skip inactive objects.
  EXPECT_FALSE(boss->findChild("Points")->activeSelf());

  // A second copy is separate: its references point into itself.
  auto second = store.instantiate("Boss");
  ASSERT_TRUE(second);
  auto* gauge2 = (*second)->getComponent<Gauge>();
  EXPECT_NE(gauge2->bar, gauge->bar);
  // Climbs from Fill to Health to the root, which must be the second Boss and not the first.
  EXPECT_EQ(gauge2->bar->gameObject()->parent()->parent(), *second);
}

// Each case plants one fault in a template that still reads well, so addJson accepts it and the
// fault appears only when the template is used. The error must contain every listed fragment,
// which lets an author find the place from the message alone.
TEST_F(TemplateStoreTest, BadTemplatesNameFileObjectAndFieldAndMakeNothing) {
  struct Case {
    const char* what;
    std::string fields;      // the Gauge's fields on the child "Inner"
    std::string extraChild;  // another child of the root
    std::vector<std::string> mentions;
  };
  // Where the fault sits in the extra child, Inner gets a valid "hp" so that nothing else can
  // cause the refusal. The last case nests "Bad" in itself, which would expand without end if it
  // were not detected.
  const Case cases[] = {
      {"unknown field",
       R"({"mana": 3})",
       "",
       {"Bad.template.json", "Root/Inner", "Gauge", "mana", "unknown field"}},
      {"text for a number", R"({"hp": "many"})", "", {"Root/Inner", "hp", "whole number"}},
      {"fraction for a whole number", R"({"hp": 1.5})", "", {"hp", "whole number"}},
      {"bad colour",
       R"({"hp": 1})",
       R"({"name": "P", "components": [{"type": "Picture", "fields": {"tint": "#12"}}]})",
       {"Root/P", "Picture", "tint", "colour"}},
      {"bad sprite",
       R"({"hp": 1})",
       R"({"name": "P", "components": [{"type": "Picture", "fields": {"sprite": "nosl"}}]})",
       {"Root/P", "sprite"}},
      {"unknown easing", R"({"ease": "Wobbly"})", "", {"ease", "Wobbly"}},
      {"broken object reference",
       R"({"anchor": {"object": "Nowhere/X"}})",
       "",
       {"anchor", "Nowhere/X"}},
      {"reference leaving the template", R"({"anchor": {"object": "../Root"}})", "", {"anchor"}},
      {"component missing on target",
       R"({"bar": {"object": "."}})",
       "",
       {"bar", "no component Picture"}},
      {"wrong component type",
       R"({"bar": {"object": ".", "component": "Gauge"}})",
       "",
       {"bar", "needs a Picture"}},
      {"list of non-references", R"({"walls": [1, 2]})", "", {"walls"}},
      {"unknown component",
       R"({"hp": 1})",
       R"({"name": "P", "components": [{"type": "Sparkle"}]})",
       {"Root/P", "unknown component Sparkle"}},
      {"unknown nested template",
       R"({"hp": 1})",
       R"({"template": "Ghost", "name": "G"})",
       {"Root/G", "Ghost"}},
      {"template inside itself",
       R"({"hp": 1})",
       R"({"template": "Bad", "name": "Again"})",
       {"Bad", "contains itself"}},
  };
  for (const auto& c : cases) {
    // The comma is added only along with an extra child; a trailing one would make the JSON itself
    // invalid and fail at addJson.
    std::string text = R"({"name": "Bad", "root": {"name": "Root", "children": [
        {"name": "Inner", "components": [{"type": "Gauge", "fields": )" +
                       c.fields + "}]}" + (c.extraChild.empty() ? "" : ", " + c.extraChild) + "]}}";
    // A new store for each case, because every case defines the same name, "Bad".
    qv::TemplateStore local(registry);
    ASSERT_TRUE(local.addJson(text, "Bad.template.json")) << c.what;
    // Counted before and after, so objects left over from a half-built tree would be noticed.
    size_t before = qv::GameObject::allObjects().size();
    auto made = local.instantiate("Bad");
    EXPECT_FALSE(made) << c.what;
    EXPECT_EQ(qv::GameObject::allObjects().size(), before) << c.what;
    for (const auto& m : c.mentions) {
      EXPECT_NE(made.error().find(m), std::string::npos) << c.what << ": " << made.error();
    }
    // Validation must reach the same verdict without being asked to build anything.
    EXPECT_FALSE(local.validate("Bad")) << c.what;
  }
}

TEST_F(TemplateStoreTest, MalformedFilesAreRefusedWhenRead) {
  // These faults show from the file alone: no template name, a position of one number, an unknown
  // key, children that are not a list, a root that is itself a nested template, and components
  // added to a nested one. The missing "Bar" is not the reason in the last two, as addJson accepts
  // unknown template names.
  const char* files[] = {
      "not json",
      R"({"root": {"name": "A"}})",
      R"({"name": "A", "root": {"name": "A", "position": [1]}})",
      R"({"name": "A", "root": {"name": "A", "colour": 3}})",
      R"({"name": "A", "root": {"name": "A", "children": {}}})",
      R"({"name": "A", "root": {"template": "Bar"}})",
      R"({"name": "A", "root": {"name": "A", "children": [{"template": "Bar", "components": []}]}})",
  };
  for (const char* text : files) {
    qv::TemplateStore local(registry);
    auto added = local.addJson(text, "A.template.json");
    EXPECT_FALSE(added) << text;
    EXPECT_NE(added.error().find("A.template.json"), std::string::npos) << added.error();
  }
}

TEST_F(TemplateStoreTest, SceneDescriptionsBuildTheirRootsWhenLoaded) {
  auto scene = qv::SceneDescription::parse(R"({"name": "CampaignScene", "roots": [
      {"name": "Camera"},
      {"template": "Boss", "name": "Boss12", "position": [3, 0, 0]}]})",
                                           "CampaignScene.scene.json");
  ASSERT_TRUE(scene) << scene.error();
  ASSERT_TRUE((*scene)->validate(store));
  (*scene)->registerWith(engine.scenes(), store);
  // Loading by name builds the roots in the order listed, each with the name and position given in
  // the scene.
  ASSERT_TRUE(engine.scenes().loadScene("CampaignScene"));
  const auto& roots = engine.scenes().activeScene().rootObjects();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "Camera");
  EXPECT_EQ(roots[1]->name(), "Boss12");
  EXPECT_EQ(roots[1]->transform().localPosition().x, 3.0f);
  EXPECT_NE(roots[1]->template getComponent<Gauge>()->bar, nullptr);

  auto broken = qv::SceneDescription::parse(
      R"({"name": "HomeScene", "roots": [{"template": "Nothing"}]})", "HomeScene.scene.json");
  // Parsing succeeds although no template "Nothing" exists; only validate, which is handed the
  // store, can tell.
  ASSERT_TRUE(broken);
  auto status = (*broken)->validate(store);
  EXPECT_FALSE(status);
  // validate is not given the file name, so the description has to remember it from parse.
  EXPECT_NE(status.error().find("HomeScene.scene.json"), std::string::npos);
}

namespace {

struct Ordered : qv::Component {
  std::string seen;
};

}  // namespace

// Setters run in declaration order, not in the file's (alphabetical) key order, so a field may
// build on the ones declared before it.
TEST_F(TemplateStoreTest, FieldsAreSetInTheOrderTheyWereDeclared) {
  // Each setter appends its own letter and ignores the value. Declaration order gives "zam", while
  // the file's order of alpha, mid, zeta would give "amz". The type is registered after the store
  // was made, so the store has to see later additions to the registry.
  registry.add<Ordered>("Ordered")
      .field("zeta", qv::FieldType::Int, [](Ordered& o, const qv::FieldValue&) { o.seen += "z"; })
      .field("alpha", qv::FieldType::Int, [](Ordered& o, const qv::FieldValue&) { o.seen += "a"; })
      .field("mid", qv::FieldType::Int, [](Ordered& o, const qv::FieldValue&) { o.seen += "m"; });
  ASSERT_TRUE(store.addJson(R"({"name": "O", "root": {"name": "O", "components": [
      {"type": "Ordered", "fields": {"alpha": 1, "mid": 2, "zeta": 3}}]}})",
                            "O.template.json"));
  auto made = store.instantiate("O");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ((*made)->getComponent<Ordered>()->seen, "zam");
}
