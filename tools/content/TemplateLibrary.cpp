/*
 * Describes the game's objects and scenes as JSON, put together with the TemplateJson builder;
 * nothing is drawn or loaded here. The shared templates come out as one map keyed by template
 * name, while heroes, bosses and their shots are built one id at a time and scenes by name. Small
 * helpers make the recurring pieces: particle bursts, interface rectangles, digit rows and fading
 * flashes. Components point at other objects by a path of child names from the template's root, so
 * renaming or moving a child means changing the references to it as well. Sprites, textures and
 * skeletons are plain strings too, so a misspelt one still compiles.
 */
#include "tools/content/TemplateLibrary.h"

#include <array>

#include "tools/content/SpriteArt.h"
#include "tools/content/TemplateJson.h"

namespace qv::content {
namespace {

using nlohmann::json;
using T = TemplateJson;

// The atlas prefixes end in a slash because sprite names are appended directly: kBattle + "orb"
// gives "GamePlayAtlas/orb".
const std::string kBattle = "GamePlayAtlas/";
// The boss gauge's numbers: font size before the gauge's 0.3 text scale, and their place on
// the bar (it starts at the gauge's origin and is 2.4 long at its smallest): in its middle,
// outlined, so that nothing above the gauge (the counters in the screen's corners) meets them.
constexpr double kGaugeFontSize = 0.9;
// Multiplies the font size above: 0.9 * 0.3 gives text 0.27 units in size, so changing either
// number alone resizes the gauge's text.
constexpr double kGaugeTextScale = 0.3;
// Half of the 2.4 bar length that TargetPoint and its mask are given below; change them together
// or the text leaves the middle.
constexpr double kGaugeTextX = 1.2;
constexpr double kGaugeTextY = 0.0;
const std::string kMain = "MainSpriteAtlas/";

std::string hexOf(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f));
  return buf;
}

// Takes the colour from SpriteArt's palette, so effects tinted through here follow the tiles when
// that palette changes.
std::string branchHex(int branch) {
  return hexOf(SpriteArt::branchColor(branch));
}

// A burst of sprites: the engine's small particle system.
T particles(const std::string& name, const std::string& sprite, const std::string& color, int count,
            double lifetime, double speed, double size, bool loop = false) {
  T t(name);
  // Layer and order are fixed for every burst. Order 20 is lower than that of the flashes (30) and
  // projectile orbs (40) in the same layer, which keeps a trail apart from the orb it belongs to.
  t.component("ParticleSystem", {{"sprite", sprite},
                                 {"color", color},
                                 {"count", count},
                                 {"lifetime", lifetime},
                                 {"speed", speed},
                                 {"startSize", size},
                                 {"loop", loop},
                                 {"sortingLayer", "Effect"},
                                 {"sortingOrder", 20}});
  return t;
}

// An interface object: its rectangle (canvas units) and its place in the parent's.
T ui(const std::string& name, double width, double height, double x = 0, double y = 0) {
  // The place goes into the RectTransform component, not into the object's own "position" key that
  // at() writes for world objects.
  T t(name);
  t.component("RectTransform", {{"size", {width, height}}, {"position", {x, y}}});
  return t;
}

// A digit row for the game's NumberSprite: one empty sprite slot per digit, which the widget
// fills and spaces itself. `path` is the row's path from the template's root.
T digitRow(const std::string& name, const std::string& path, int slots, const std::string& layer,
           int order) {
  // References are resolved from the template's root, not from the row, so the caller passes the
  // full path and its last part must equal `name`. With "Level/Digits" and 3 slots the list holds
  // Level/Digits/Digit1 to Level/Digits/Digit3, in the order of the digits.
  T row(name);
  json renderers = json::array();
  for (int i = 1; i <= slots; ++i) {
    std::string digit = "Digit" + std::to_string(i);
    row.child(
        T(digit).component("SpriteRenderer", {{"sortingLayer", layer}, {"sortingOrder", order}}));
    renderers.push_back(T::ref(path + "/" + digit, "SpriteRenderer"));
  }
  row.component("NumberSprite", {{"distance", 0.05}, {"spriteRenderers", renderers}});
  return row;
}

// The interface digit row for the game's NumberImage: hidden image slots it fills and shows.
T digitImages(const std::string& path, int slots) {
  // The row's name is fixed, so `path` has to end in "Level". It sits 70 units below the middle of
  // its parent, and each slot is 40 wide, which lets two digits fit the 120 wide row with room for
  // the spacing.
  T row = ui("Level", 120, 40, 0, -70);
  json images = json::array();
  for (int i = 1; i <= slots; ++i) {
    std::string digit = "Digit" + std::to_string(i);
    row.child(ui(digit, 40, 40).inactive().component("Image"));
    images.push_back(T::ref(path + "/" + digit, "Image"));
  }
  row.component("NumberImage", {{"distance", 5.0}, {"rawImages", images}});
  return row;
}

T flash(const std::string& name, const std::string& sprite, const std::string& color) {
  // One recipe for the absorb rings and for the ice, mud and blocker effects: a change to the fade
  // time or growth here reaches them together.
  T t(name);
  t.sprite(sprite, "Effect", 30, color);
  t.component("Fader", {{"duration", 0.4}, {"grow", 1.5}, {"ease", "OutQuad"}});
  return t;
}

// The position in the list sets the colour: entry i is tinted with branch i + 1, so Black is
// branch 1 and Yellow branch 8. Reordering the names changes which colour each effect gets.
const std::array<const char*, 8> kMergeNames = {
    "EffectMergeBlack", "EffectMergeBlue", "EffectMergeBrown", "EffectMergeGreen",
    "EffectMergePink",  "EffectMergeRed",  "EffectMergeWhite", "EffectMergeYellow"};

}  // namespace

// Takes the names from the built map, so the list cannot drift from the templates themselves. The
// price is that each call builds the whole set and throws it away. The names come out sorted, as
// map keys do.
std::vector<std::string> TemplateLibrary::gamePlayTemplateNames() {
  std::vector<std::string> names;
  for (const auto& [name, t] : gamePlayTemplates())
    names.push_back(name);
  return names;
}

std::map<std::string, json> TemplateLibrary::gamePlayTemplates() {
  std::map<std::string, json> out;
  // Files a template under its root's own name, which keeps key and content in step. A second
  // template of the same name replaces the first without notice.
  auto put = [&](const T& t) { out[t.json()["name"].get<std::string>()] = t.file(); };

  // Board.
  put(T("HexaTile")
          .component("HexaController", {{"transformSprite", T::ref("Sprite")},
                                        {"textMeshPro", T::ref("Label", "TextMesh")}})
          .component("CircleCollider2D", {{"radius", 0.5}})
          .child(T("Sprite").sprite(kBattle + "1", "Default", 10))
          .child(T("Label").inactive().component("TextMesh", {{"text", ""},
                                                              {"fontSize", 0.3},
                                                              {"color", "#FFFFFFFF"},
                                                              {"sortingLayer", "Default"},
                                                              {"sortingOrder", 12}})));
  {
    // One wall per side of the hexagon, hidden at first. The goBlocker list follows the side
    // numbers, so index 0 is Wall1 and index 5 is Wall6; code that picks a wall by index depends
    // on this order.
    T blocker("HexBlocker");
    json walls = json::array();
    for (int side = 1; side <= 6; ++side) {
      std::string child = "Wall" + std::to_string(side);
      blocker.child(
          T(child).inactive().sprite(kBattle + "wall_" + std::to_string(side), "Default", 14));
      walls.push_back(T::ref(child));
    }
    blocker.component("HexBlocker", {{"goBlocker", walls}});
    put(blocker);
  }
  // The same picture, layer and order as the Sprite child of HexaTile, but without its controller,
  // collider or label.
  put(T("Tile").sprite(kBattle + "1", "Default", 10));
  // Order 11 lies between the tile picture (10) and the tile label (12), so the link is sorted
  // over tiles but not over their labels. The two end dots share the label's order.
  put(T("LightningLinked 2")
          .component("LineRenderer", {{"sprite", kBattle + "10001"},
                                      {"width", 0.25},
                                      {"color", "#B3E5FCFF"},
                                      {"scrollSpeed", 2.0},
                                      {"sortingLayer", "Default"},
                                      {"sortingOrder", 11}})
          .child(T("Start").sprite(kBattle + "link_dot", "Default", 12))
          .child(T("End").sprite(kBattle + "link_dot", "Default", 12)));
  // Uses the same line sprite as the other link, but wider, faster scrolling, in the Effect layer
  // and without end dots.
  put(T("LightningLinked 1")
          .component("LineRenderer", {{"sprite", kBattle + "10001"},
                                      {"width", 0.4},
                                      {"color", "#FFF59DFF"},
                                      {"scrollSpeed", 3.0},
                                      {"sortingLayer", "Effect"},
                                      {"sortingOrder", 11}}));
  put(particles("BlueLightJump", kBattle + "orb", "#81D4FAFF", 16, 0.5, 1.5, 0.3));
  put(T("AppearImagePrefab")
          .sprite(kBattle + "text_7-9", "Popup", 50)
          .component("Fader", {{"duration", 1.0}, {"grow", 1.2}, {"ease", "OutBack"}}));
  // Makes 27 templates: three families, each with a bare name and the numbers 1 to 8. The bare one
  // takes colour 7, so "EffectActive" looks like "EffectActive7". `base` is a std::string on
  // purpose of comparison: with const char* the == tests below would compare addresses instead of
  // text.
  for (const std::string base : {"EffectActive", "ExplosionActive", "EffectAbsorbHero"}) {
    for (int b = 0; b <= 8; ++b) {
      std::string name = b == 0 ? base : base + std::to_string(b);
      std::string color = branchHex(b == 0 ? 7 : b);
      if (base == "EffectActive") {
        put(T(name)
                .sprite(kBattle + "orb", "Effect", 25, color)
                .child(particles("Trail", kBattle + "orb", color, 8, 0.3, 0.2, 0.15, true)));
      } else if (base == "ExplosionActive") {
        put(particles(name, kBattle + "burst", color, 12, 0.5, 2.0, 0.35));
      } else {
        put(flash(name, kBattle + "ring", color));
      }
    }
  }
  // Plays "appear" once instead of looping. Order 13 places the cover over the tile picture (10),
  // link dots and label (12), yet under the blocker walls (14). SpineMud below uses the same
  // settings with its own skeleton.
  put(T("SpineIce")
          .component("SkeletonAnimation", {{"skeleton", "SpineIce"},
                                           {"animation", "appear"},
                                           {"loop", false},
                                           {"sortingLayer", "Default"},
                                           {"sortingOrder", 13}}));
  put(T("SpineMud")
          .component("SkeletonAnimation", {{"skeleton", "SpineMud"},
                                           {"animation", "appear"},
                                           {"loop", false},
                                           {"sortingLayer", "Default"},
                                           {"sortingOrder", 13}}));
  put(flash("EffectAppearIce", kBattle + "ring", "#E1F5FEFF"));
  put(flash("EffectAppearMud", kBattle + "smoke", "#8D6E63FF"));
  put(flash("EffectBlocker", kBattle + "ring", "#A1887FFF"));
  put(T("CFXM3_IceBall_B")
          .sprite(kBattle + "orb", "Effect", 26, "#B3E5FCFF")
          .child(particles("Frost", kBattle + "orb", "#FFFFFFFF", 10, 0.4, 0.3, 0.12, true)));
  put(T("MudFly").sprite(kBattle + "smoke", "Effect", 26, "#6D4C41FF"));

  // Battle.
  {
    T gauge("TargetPoint");
    // The references name children that are added further down; that works because they are only
    // path strings here. Each path must match the nesting built below, such as Bar/Mask/Health for
    // an object two levels under the bar. deltaWidthBar repeats the mask's width of 2.4.
    gauge.component("TargetPoint", {{"numberLevel", T::ref("Level/Digits", "NumberSprite")},
                                    {"maskSprite", T::ref("Bar/Mask", "SpriteMask")},
                                    {"healthBar", T::ref("Bar/Mask/Health", "SpriteRenderer")},
                                    {"healthBarEmpty", T::ref("Bar/Empty", "SpriteRenderer")},
                                    {"healthBarLayer", T::ref("Bar/Mask/Layer", "SpriteRenderer")},
                                    {"deltaWidthBar", 2.4},
                                    {"transformInfoSkill", T::ref("InfoSkill")},
                                    {"transformLevel", T::ref("Level")},
                                    {"txtHitPoint", T::ref("HitPoint", "TextMesh")},
                                    {"txtAngryPoint", T::ref("InfoSkill/Counter", "TextMesh")}});
    T bar("Bar");
    // The empty bar hangs outside the mask, so it keeps its full length while Layer and Health sit
    // inside the mask. Their orders 30, 31 and 32 stack them as empty bar, next layer, then
    // current health.
    bar.child(T("Empty").sprite(kBattle + "hpBossEmpty1", "Boss", 30));
    T mask("Mask");
    mask.component("SpriteMask", {{"width", 2.4}, {"height", 0.3}});
    mask.child(T("Layer").sprite(kBattle + "hpBarBossLayer1", "Boss", 31));
    mask.child(T("Health").sprite(kBattle + "hpBarBoss1", "Boss", 32));
    bar.child(mask);
    gauge.child(bar);
    gauge.child(T("InfoSkill")
                    .at(-0.1, 0)
                    .sprite(kBattle + "badge_counter", "Boss", 33)
                    .child(T("Counter").component("TextMesh", {{"text", "0/3"},
                                                               {"fontSize", 0.22},
                                                               {"color", "#FFFFFFFF"},
                                                               {"sortingLayer", "Boss"},
                                                               {"sortingOrder", 34}})));
    // The badge sits left of the bar's start at x = 0. Its digits take order 34, one above the
    // badge's 33, or the badge could cover them.
    gauge.child(T("Level")
                    .at(-1.47, 0)
                    .sprite(kBattle + "badge_level", "Boss", 33)
                    .child(digitRow("Digits", "Level/Digits", 3, "Boss", 34)));
    // The gauge shows its hit text at a third of its size (0.3): these font sizes make the
    // numbers about 16 pixels tall on a 540 x 960 screen. The damage preview ("274/3700") and
    // the idle HP take turns at the same place on the bar.
    const json numbers = {
        {"fontSize", kGaugeFontSize}, {"color", "#FFFF6BFF"},   {"outline", true},
        {"outlineWidth", 0.08},       {"sortingLayer", "Boss"}, {"sortingOrder", 35}};
    // Both texts start from a copy of the same settings, so they look alike when they take turns.
    // They have different owners: TargetPoint holds this one as txtHitPoint, and BossHpText holds
    // IdleHp.
    json hit = numbers;
    hit["text"] = "";
    // At its shown size from the start: the first preview pulses from there.
    gauge.child(T("HitPoint")
                    .at(kGaugeTextX, kGaugeTextY)
                    .scale(kGaugeTextScale, kGaugeTextScale, 1)
                    .component("TextMesh", hit));
    json idle = numbers;
    idle["text"] = "";
    gauge.child(T("IdleHp")
                    .at(kGaugeTextX, kGaugeTextY)
                    .scale(kGaugeTextScale, kGaugeTextScale, 1)
                    .component("TextMesh", idle));
    // The path "." means the object itself: BossHpText sits on the same root as TargetPoint and
    // reaches it this way.
    gauge.component("BossHpText", {{"targetPoint", T::ref(".", "TargetPoint")},
                                   {"text", T::ref("IdleHp", "TextMesh")}});
    put(gauge);
  }
  // Six slots hold a number of up to six digits, 999999. Order 60 sorts it above the other Popup
  // sprites made here, the picture text (50) and the full-screen mask (40).
  put(T("EffectHitText")
          .component("EffectHitText", {{"numberSprite", T::ref("Digits", "NumberSprite")}})
          .child(digitRow("Digits", "Digits", 6, "Popup", 60)));
  // Numbered like the effect families above, with the bare name again in colour 7. Order -5 in the
  // Pet layer is below the heroes' sorting group at 0, so a zone lies under the hero standing on
  // it.
  for (int b = 0; b <= 8; ++b) {
    std::string name = b == 0 ? "HexagonZone" : "HexagonZone" + std::to_string(b);
    std::string color = branchHex(b == 0 ? 7 : b);
    put(T(name)
            .sprite(kBattle + "zone", "Pet", -5, color)
            .child(particles("Sparks", kBattle + "orb", color, 10, 0.8, 0.4, 0.12, true)));
  }
  put(particles("CFXM4 SmokePuff Ground B", kBattle + "smoke", "#CFD8DCFF", 10, 0.8, 1.0, 0.8));
  put(particles("CFXM3_Skull_Explosion", kBattle + "burst", "#FF7043FF", 24, 0.9, 3.0, 0.6));
  put(particles("CFXM4 Wave Explosion", kBattle + "ring", "#FFD54FFF", 6, 0.7, 2.0, 1.0));
  put(particles("EffectExpGain", kBattle + "orb", "#80DEEAFF", 12, 1.0, 2.5, 0.25));
  put(particles("EffectGoldGain", kBattle + "coin", "#FFFFFFFF", 12, 1.0, 2.5, 0.25));
  put(particles("StarExplosionOrange", kBattle + "burst", "#FFA726FF", 16, 0.6, 2.0, 0.4));
  for (size_t i = 0; i < kMergeNames.size(); ++i) {
    put(particles(kMergeNames[i], kBattle + "orb", branchHex(static_cast<int>(i) + 1), 12, 0.5, 1.5,
                  0.3));
  }
  put(particles("CFXM4 Explosion Quick", kBattle + "burst", "#FFCC80FF", 10, 0.4, 2.0, 0.5));
  put(T("CFXM3_Fireball_B").sprite(kBattle + "orb", "Effect", 26, "#FF7043FF"));
  put(T("CFXM3_LightBall_B").sprite(kBattle + "orb", "Effect", 26, "#FFF9C4FF"));
  put(T("LifeProjectileSmall").sprite(kBattle + "orb", "Effect", 26, "#A5D6A7FF"));
  put(particles("CFXM_SmokePuffsAlt+Text", kBattle + "smoke", "#ECEFF1FF", 8, 0.6, 1.0, 0.5));
  put(particles("MysticExplosionWhite", kBattle + "burst", "#FFFFFFFF", 20, 0.7, 2.5, 0.6));
  // The last argument makes this one and the aura below loop, so they do not end by themselves as
  // the single bursts around them do.
  put(particles("CFXM3_VortexTornado (Yellow)", kBattle + "ring", "#FFEE58FF", 10, 1.0, 0.5, 0.6,
                true));
  put(particles("CFXM4 Aura Bubble B (CFX Blend)", kBattle + "ring", "#B388FFFF", 6, 1.2, 0.3, 1.2,
                true));
  put(particles("ConfettiBlastRainbow", kBattle + "confetti", "#FFFFFFFF", 40, 1.5, 4.0, 0.2));

  // Monster projectiles and impacts by colour and level (link length).
  for (int b = 1; b <= 8; ++b) {
    // The name carries branch, then level: Projectile_3_2 is branch 3 at level 2. Every quantity
    // grows with the level. The scale runs from 0.42 at level 1 to 0.78 at level 4 and the trail
    // from 7 to 16 particles, while the impact goes from 12 to 24 particles, speed 2.0 to 3.5 and
    // size 0.4 to 0.7.
    for (int level = 1; level <= 4; ++level) {
      std::string suffix = std::to_string(b) + "_" + std::to_string(level);
      double size = 0.3 + 0.12 * level;
      put(T("Projectile_" + suffix)
              .scale(size)
              .sprite(kBattle + "orb", "Effect", 40, branchHex(b))
              .child(particles("Trail", kBattle + "orb", branchHex(b), 4 + 3 * level, 0.3, 0.2, 0.2,
                               true)));
      put(particles("Impact_" + suffix, kBattle + "burst", branchHex(b), 8 + 4 * level, 0.5,
                    1.5 + 0.5 * level, 0.3 + 0.1 * level));
    }
  }

  // Screens.
  put(ui("MonsterIcon", 180, 220)
          .component("MonsterIcon", {{"numberImage", T::ref("Level", "NumberImage")},
                                     {"imageIcon", T::ref("Icon", "RawImage")},
                                     {"imageFrame", T::ref("Frame", "Image")},
                                     {"rawImageFill", T::ref("Exp/Fill", "RawImage")},
                                     {"deltaWidthBar", 150.0}})
          .child(ui("Frame", 180, 180).component("Image", {{"sprite", kMain + "frame0001"}}))
          .child(ui("Icon", 160, 160).component("RawImage", {{"texture", "avatar_pet1-lvl1"}}))
          .child(digitImages("Level", 2))
          .child(
              ui("Exp", 150, 18, 0, -100)
                  .component("Image", {{"sprite", kMain + "bar_exp_empty"}})
                  .child(
                      ui("Fill", 150, 18).component("RawImage", {{"texture", "bar_exp_fill"}}))));
  // Shares the child names Frame, Icon and Level with MonsterIcon but has no experience bar. The
  // digit row's "Level" path must match the numberImage reference.
  put(ui("BossIcon", 180, 180)
          .component("BossIcon", {{"imageIcon", T::ref("Icon", "RawImage")},
                                  {"imageFrame", T::ref("Frame", "Image")},
                                  {"numberImage", T::ref("Level", "NumberImage")}})
          .child(ui("Frame", 180, 180).component("Image", {{"sprite", kMain + "frameMonster1"}}))
          .child(ui("Icon", 160, 160).component("RawImage", {{"texture", "boss_1"}}))
          .child(digitImages("Level", 2)));
  // Stored directly instead of through put, because the function already returns the finished file
  // form. The key is therefore written by hand and has to equal the name inside.
  out["SpinScrollMonster"] = spinScrollMonster();
  put(ui("MapView 1", 1536, 2248).component("Image", {{"sprite", kMain + "map_frame"}}));
  return out;
}

// Scrolls sideways only. Content starts as wide as the view (900) and empty; its layout puts 20
// units between whatever is added to it.
json TemplateLibrary::spinScrollMonster() {
  return ui("SpinScrollMonster", 900, 240)
      .component("ScrollRect", {{"horizontal", true}, {"vertical", false}})
      .child(ui("Content", 900, 240).component("HorizontalLayout", {{"spacing", 20}}))
      .file();
}

// The name serves twice, as template name and as skeleton name, so monster 7 needs a skeleton
// called Hero7 that has the skin "lvl1" and the animation "normal". The collider's offsetY is half
// its height: a box centred there spans 0 to 1.2 and stands on the hero's origin.
json TemplateLibrary::heroTemplate(int monsterId) {
  std::string name = "Hero" + std::to_string(monsterId);
  return T(name)
      .component("SortingGroup", {{"sortingLayer", "Pet"}, {"sortingOrder", 0}})
      .component("PetController", {{"sourceProject", T::ref("SourceProject")},
                                   {"sourceProjectSkill", T::ref("SourceProjectSkill")},
                                   {"skeletonAnimation", T::ref("Spine", "SkeletonAnimation")}})
      .component("BoxCollider2D", {{"width", 1.0}, {"height", 1.2}, {"offsetY", 0.6}})
      .child(T("Spine").component("SkeletonAnimation", {{"skeleton", name},
                                                        {"skin", "lvl1"},
                                                        {"animation", "normal"},
                                                        {"loop", true},
                                                        {"sortingLayer", "Pet"},
                                                        {"sortingOrder", 1}}))
      .child(T("SourceProject").at(0.45, 0.8))
      .child(T("SourceProjectSkill").at(0.2, 1.3))
      .file();
}

// Built like the hero, with the Boss layer, a "Boss" tag, no skin setting and three landing
// points. BarTransform at 2.1 is above the collider, which reaches 1.8 when centred on its offset
// of 0.9.
json TemplateLibrary::bossTemplate(int bossId) {
  std::string name = "Boss" + std::to_string(bossId);
  json landing = json::array();
  T boss(name);
  boss.tag("Boss");
  for (int i = 1; i <= 3; ++i) {
    std::string point = "TargetTransform" + std::to_string(i);
    // Spreads the points in a shallow V: (-0.3, 0.85), (0, 0.5) and (0.3, 0.85). The odd ones are
    // raised by 0.35 through i % 2.
    boss.child(T(point).at(-0.3 + 0.3 * (i - 1), 0.5 + 0.35 * (i % 2)));
    landing.push_back(T::ref(point));
  }
  // Must come after the loop: the controller receives a copy of `landing` as it stands at this
  // moment, so points added later would be missing from targetTransform.
  boss.component("SortingGroup", {{"sortingLayer", "Boss"}, {"sortingOrder", 0}})
      .component("BossController", {{"sourceProject", T::ref("SourceProject")},
                                    {"sourceProjectSkill", T::ref("SourceProjectSkill")},
                                    {"targetTransform", landing},
                                    {"barTransform", T::ref("BarTransform")},
                                    {"skeletonAnimation", T::ref("Spine", "SkeletonAnimation")}})
      .component("BoxCollider2D", {{"width", 1.6}, {"height", 1.8}, {"offsetY", 0.9}})
      .child(T("Spine").component("SkeletonAnimation", {{"skeleton", name},
                                                        {"animation", "normal"},
                                                        {"loop", true},
                                                        {"sortingLayer", "Boss"},
                                                        {"sortingOrder", 1}}))
      .child(T("SourceProject").at(-0.6, 0.9))
      .child(T("SourceProjectSkill").at(-0.3, 1.6))
      .child(T("BarTransform").at(0, 2.1));
  return boss.file();
}

// The bullet picture comes from the boss's own atlas, for example Boss3Fx/bullet, and is given no
// tint. The branch colours only the trail, which uses the shared orb.
json TemplateLibrary::bossBullet(int bossId, int branch) {
  std::string color = branchHex(branch);
  return T("BulletBoss" + std::to_string(bossId))
      .scale(0.6)
      .sprite("Boss" + std::to_string(bossId) + "Fx/bullet", "Effect", 40)
      .child(particles("Trail", kBattle + "orb", color, 10, 0.35, 0.2, 0.25, true))
      .file();
}

// The root itself is the particle system, and unlike the bullet its sprite from the boss's atlas
// is tinted with the branch colour.
json TemplateLibrary::bossImpact(int bossId, int branch) {
  return particles("ImpactBoss" + std::to_string(bossId),
                   "Boss" + std::to_string(bossId) + "Fx/impact", branchHex(branch), 18, 0.6, 2.5,
                   0.5)
      .file();
}

// ReApplyShaders finds the RawImage on its own object through the "." path, so both components
// have to stay on this root.
json TemplateLibrary::focusBoss() {
  return ui("FocusBoss", 420, 420)
      .component("RawImage", {{"texture", "focus_ring"}})
      .component("ReApplyShaders", {{"IsFocusBoss", true}, {"rawImage", T::ref(".", "RawImage")}})
      .component("RotateLooping", {{"RotateSpeed", 40.0}})
      .file();
}

// Returns a name and a list of roots, not the single "root" of a template file. A name that
// matches no branch is not reported: it yields a scene with just the camera, the same as
// EmptyScene.
json TemplateLibrary::scene(const std::string& sceneName) {
  json roots = json::array();
  // Takes the bare object through json(); file() would wrap each root in another name and root
  // pair.
  auto root = [&](const T& t) { roots.push_back(t.json()); };
  root(T("Main Camera").component("Camera", {{"halfHeight", 5.0}, {"background", "#1B1B2FFF"}}));
  if (sceneName == "InitScene") {
    // Each controller gets its own root object. The other scenes built here do not declare these
    // six, so InitScene is the one place that creates them from scene data.
    root(T("MainGameController").component("MainGameController"));
    root(T("SceneController").component("SceneController"));
    root(T("GameServerClient").component("GameServerClient"));
    root(T("SoundController").component("SoundController"));
    root(T("AdsController").component("AdsController"));
    root(T("AnalyticsController").component("AnalyticsController"));
    root(
        T("Canvas")
            .component("Canvas", {{"referenceResolution", {1536, 2248}}})
            .child(ui("Loading", 1536, 2248)
                       .component("CanvasGroup", {{"alpha", 1.0}})
                       .child(ui("Background", 1536, 2248)
                                  .component("Image", {{"sprite", kMain + "panel"}}))
                       .child(ui("BarHolder", 1000, 60, 0, -800)
                                  .child(ui("Bar", 1000, 60)
                                             .component("RectMask")
                                             .child(ui("Fill", 1000, 60)
                                                        .component("RawImage",
                                                                   {{"texture", "bar_exp_fill"}}))))
                       .child(ui("Status", 1200, 80, 0, -900)
                                  .component("Text", {{"text", ""},
                                                      {"fontSize", 48},
                                                      {"align", "Center"},
                                                      {"color", "#FFFFFFFF"}}))
                       .child(ui("Memory", 200, 40, 650, 1080)
                                  .component(
                                      "Text",
                                      {{"text", ""}, {"fontSize", 28}, {"color", "#FFFFFF80"}}))));
  } else if (sceneName == "EmptyScene") {
    // Nothing but the camera: the old scene is released before the next one loads.
  } else if (sceneName == "HomeScene") {
    root(T("HomeController").component("HomeController"));
    // Tabs are 300 wide and placed 400 apart, which leaves a gap of 100 between neighbours.
    auto tab = [](const std::string& name, const std::string& sprite, double x) {
      return ui(name, 300, 120, x, 0)
          .component("Image", {{"sprite", kMain + sprite}})
          .component("Button", {{"pressScale", 0.9}});
    };
    // The three pages lie side by side, one canvas width (1536) apart, so just Campaign is in view
    // at the start. MapPage2 is offset by exactly one page height (2248) to continue MapPage1
    // without a gap or overlap. A change of the canvas size has to be carried into all these
    // offsets.
    root(T("Canvas")
             .component("Canvas", {{"referenceResolution", {1536, 2248}}})
             .child(ui("Campaign", 1536, 2248)
                        .component("MapController")
                        .child(ui("MapPage1", 1536, 2248)
                                   .component("RawImage", {{"texture", "MapPage1"}}))
                        .child(ui("MapPage2", 1536, 2248, 0, 2248)
                                   .component("RawImage", {{"texture", "MapPage2"}})))
             .child(ui("Monsters", 1536, 2248, 1536, 0).component("MonstersController"))
             .child(ui("Arena", 1536, 2248, -1536, 0).component("ArenaView"))
             .child(ui("Tabs", 1536, 140, 0, -1040)
                        .child(tab("TabMonsters", "tab_monsters", -400))
                        .child(tab("TabCampaign", "tab_campaign", 0))
                        .child(tab("TabArena", "tab_arena", 400))));
  } else if (sceneName == "CampaignScene" || sceneName == "ArenaScene") {
    // Both battle scenes share one layout; only the name and component of the manager object
    // differ.
    bool arena = sceneName == "ArenaScene";
    // Grid and Blockers have the same origin, so equal local positions in both meet at the same
    // spot and walls line up with tiles. The backdrop's order of -100 keeps it behind the tiles at
    // 10. FullMask starts hidden; its black has alpha B0, 176 of 255 or about 69 percent.
    root(T(arena ? "ArenaGameManager" : "GameManager")
             .component(arena ? "ArenaGameManager" : "GameManager")
             .child(T("Grid").at(0, -2.2))
             .child(T("Blockers").at(0, -2.2))
             .child(T("PetContainer").at(-1.5, 1.2))
             .child(T("OpponentContainer").at(1.5, 1.4))
             .child(T("TopView").at(0, 2.5).sprite(kBattle + "backdrop", "Default", -100))
             .child(T("FullMask").inactive().sprite(kBattle + "mask", "Popup", 40, "#000000B0")));
    root(T("PoolManager").component("PoolManager"));
  }
  return {{"name", sceneName}, {"roots", roots}};
}

}  // namespace qv::content
