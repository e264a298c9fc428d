/*
 * Draws the pictures of monsters, bosses, ground covers and the end-of-game title into an atlas
 * and returns JSON describing a skeleton that uses them: bones, slots, skins and keyed animations.
 * Each builder adds its pictures first, because every attachment takes its width and height from
 * the atlas, and only then assembles the JSON. Monsters and bosses share one slot list, one set of
 * animations and one head painter, and differ by a facing flag, sizes and bone positions. The
 * names tie it all together: an animation refers to bones and slots by name, a slot to an
 * attachment, and an attachment to an atlas region.
 */
#include "tools/content/FigureBuilder.h"

#include <cmath>

#include "tools/content/InterfaceArt.h"
#include "tools/content/SpriteArt.h"

namespace qv::content {
namespace {

using nlohmann::json;

// One shape serves two kinds of timeline: for "translate" x and y are an offset that rests at 0,
// for "scale" they are factors that rest at 1. A scale key of (0, 0) therefore hides a bone, while
// a translate key of (0, 0) leaves it in place.
json key(double time, double x, double y) {
  return {{"time", time}, {"x", x}, {"y", y}};
}
json angle(double time, double a) {
  return {{"time", time}, {"angle", a}};
}

// A textured rectangle on a slot's bone, sized from its picture (100 pixels per unit).
json part(const AtlasBuilder& atlas, const std::string& region, double x = 0, double y = 0) {
  // The region must already be in the atlas, since its size is read here. A 90 by 80 picture
  // becomes 0.9 by 0.8 units, the same units the bone positions use.
  const Canvas* c = atlas.find(region);
  return {{"region", region},
          {"width", c->width() / 100.0},
          {"height", c->height() / 100.0},
          {"x", x},
          {"y", y}};
}

// These are the two event names the animations fire, "hit" in "attack" and "skill" in "attack2". A
// new event key in an animation needs its name here too. The values are explicit empty objects
// because an empty brace pair would give null.
json declaredEvents() {
  return {{"hit", json::object()}, {"skill", json::object()}};
}

json bone(const std::string& name, const std::string& parent, double x, double y) {
  json b = {{"name", name}, {"x", x}, {"y", y}, {"rotation", 0}, {"scaleX", 1}, {"scaleY", 1}};
  // A root bone leaves the key out altogether instead of carrying an empty parent name.
  if (!parent.empty()) b["parent"] = parent;
  return b;
}

// The unit circle is stretched into an ellipse by the scale, but cairo keeps the finished path
// when the state is restored, so the outline is stroked without the scale and stays equally thick
// all round. The radii stop 3 pixels short of the edge to leave room for the line: at width 90 the
// radius is 42 and the 3 pixel stroke reaches 43.5 of the available 45.
Canvas ellipsePart(int w, int h, Color fill, Color line) {
  Canvas c(w, h);
  cairo_save(c.cr());
  cairo_translate(c.cr(), w / 2.0, h / 2.0);
  cairo_scale(c.cr(), w / 2.0 - 3, h / 2.0 - 3);
  cairo_arc(c.cr(), 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(c.cr());
  c.setColor(fill);
  cairo_fill_preserve(c.cr());
  c.setColor(line);
  cairo_set_line_width(c.cr(), 3);
  cairo_stroke(c.cr());
  return c;
}

// All positions are fractions of the size, so one drawing fits every head. Decorations add up,
// each threshold keeping the ones below it. Monsters pass 1 to 5 by skin, while bosses pass 1 plus
// a remainder of 4, so a boss stops at 4 and never gets the rim and jewels.
Canvas headPart(int size, Color fill, Color line, int branch, int decoration, bool boss) {
  Canvas c = ellipsePart(size, size, fill, line);
  double s = size;
  // Eyes look to the right for monsters (they face the boss) and left for bosses.
  double dir = boss ? -1 : 1;
  // With dir 1 the eyes sit at 0.58 and 0.8 of the width, with dir -1 at 0.42 and 0.2. Cairo joins
  // the second arc to the first with a line, but the fill closes back along that same line, so it
  // encloses no area and two separate discs appear. Stroking this path would show the line.
  c.setColor(Color::white());
  cairo_arc(c.cr(), s * (0.5 + dir * 0.08), s * 0.45, s * 0.11, 0, 2 * M_PI);
  cairo_arc(c.cr(), s * (0.5 + dir * 0.3), s * 0.45, s * 0.09, 0, 2 * M_PI);
  cairo_fill(c.cr());
  c.setColor(boss ? hexColor(0xB71C1C) : Color::black());
  // The pupils are shifted a further 0.03 and 0.02 in the facing direction, which is what makes
  // the eyes look that way.
  cairo_arc(c.cr(), s * (0.5 + dir * 0.11), s * 0.46, s * 0.05, 0, 2 * M_PI);
  cairo_arc(c.cr(), s * (0.5 + dir * 0.32), s * 0.46, s * 0.045, 0, 2 * M_PI);
  cairo_fill(c.cr());
  SpriteArt::symbol(c, branch, s * 0.5, s * 0.75, s * 0.1, mix(fill, Color::white(), 0.6f));
  // Higher skins wear more: a band, then horns, then a crown.
  if (decoration >= 2) {
    c.setColor(hexColor(0xFFFFFF, 0.8f));
    cairo_set_line_width(c.cr(), s * 0.05);
    // Cairo's y axis points down, so angles around 1.5 pi are at the top and this arc runs over
    // the upper part of the head.
    cairo_arc(c.cr(), s * 0.5, s * 0.5, s * 0.36, M_PI * 1.15, M_PI * 1.85);
    cairo_stroke(c.cr());
  }
  if (decoration >= 3) {
    c.setColor(hexColor(0xFFE082));
    for (double x : {0.3, 0.7}) {
      cairo_move_to(c.cr(), s * (x - 0.07), s * 0.2);
      cairo_line_to(c.cr(), s * x, s * 0.02);
      cairo_line_to(c.cr(), s * (x + 0.07), s * 0.2);
      cairo_close_path(c.cr());
    }
    cairo_fill(c.cr());
  }
  if (decoration >= 4) {
    c.setColor(hexColor(0xFFC107));
    c.polygon(s * 0.5, s * 0.12, s * 0.1, 5, -M_PI / 2);
    cairo_fill(c.cr());
  }
  if (decoration >= 5) {
    // The last skin glows: a gold rim and jewels on the crown.
    cairo_arc(c.cr(), s * 0.5, s * 0.5, s * 0.46, 0, 2 * M_PI);
    c.setColor(hexColor(0xFFD54F, 0.9f));
    cairo_set_line_width(c.cr(), s * 0.04);
    cairo_stroke(c.cr());
    for (double x : {0.3, 0.5, 0.7}) {
      // The comparison with 0.5 is exact because that value has an exact binary form and comes
      // straight from the list. It lifts the middle jewel above the other two.
      cairo_arc(c.cr(), s * x, s * (x == 0.5 ? 0.1 : 0.17), s * 0.035, 0, 2 * M_PI);
      c.setColor(hexColor(0xE040FB));
      cairo_fill(c.cr());
    }
  }
  return c;
}

// The keys must stay the same as the names in figureAnimations(). Multiplying by dir mirrors the
// sideways moves, so a monster lunges towards +x and a boss towards -x. Every animation except
// "die" brings its bones back to their values at time 0, so it can repeat or be followed by
// another without a jump.
json figureAnimationsJson(bool boss) {
  double dir = boss ? -1 : 1;
  json a = json::object();
  a["normal"] = {{"duration", 1.2},
                 {"bones",
                  {{"body", {{"translate", {key(0, 0, 0), key(0.6, 0, 0.04), key(1.2, 0, 0)}}}},
                   {"head", {{"rotate", {angle(0, 0), angle(0.6, 3), angle(1.2, 0)}}}}}}};
  a["idle"] = {
      {"duration", 1.0},
      {"bones",
       {{"head", {{"rotate", {angle(0, 0), angle(0.25, -12), angle(0.5, 12), angle(1.0, 0)}}}},
        {"armR", {{"rotate", {angle(0, 0), angle(0.5, 40), angle(1.0, 0)}}}}}}};
  a["ready"] = {
      {"duration", 0.6},
      {"bones", {{"body", {{"scale", {key(0, 1, 1), key(0.3, 1.06, 0.95), key(0.6, 1, 1)}}}}}}};
  // The event comes at 0.3, just after the lunge reaches its furthest point at 0.25.
  a["attack"] = {
      {"duration", 0.7},
      {"bones",
       {{"body", {{"translate", {key(0, 0, 0), key(0.25, dir * 0.25, 0.05), key(0.7, 0, 0)}}}},
        {"armR", {{"rotate", {angle(0, 0), angle(0.25, -70 * dir), angle(0.7, 0)}}}}}},
      {"events", {{{"time", 0.3}, {"name", "hit"}}}}};
  // The body rises and swells until 0.3, then comes down at the furthest point of the lunge at
  // 0.5, the moment the "skill" event fires.
  a["attack2"] = {
      {"duration", 1.0},
      {"bones",
       {{"body",
         {{"translate", {key(0, 0, 0), key(0.3, 0, 0.35), key(0.5, dir * 0.3, 0), key(1.0, 0, 0)}},
          {"scale", {key(0, 1, 1), key(0.3, 1.15, 1.15), key(1.0, 1, 1)}}}},
        {"armL", {{"rotate", {angle(0, 0), angle(0.4, 80), angle(1.0, 0)}}}},
        {"armR", {{"rotate", {angle(0, 0), angle(0.4, -80), angle(1.0, 0)}}}}}},
      {"events", {{{"time", 0.5}, {"name", "skill"}}}}};
  // The body is pushed against its facing direction, hence the minus sign, and starts tinted
  // before fading back to plain white, which leaves the picture's own colours.
  a["beaten"] = {
      {"duration", 0.5},
      {"bones",
       {{"body", {{"translate", {key(0, 0, 0), key(0.1, -dir * 0.15, 0), key(0.5, 0, 0)}}}},
        {"head", {{"rotate", {angle(0, 0), angle(0.1, 15 * dir), angle(0.5, 0)}}}}}},
      {"slots",
       {{"body",
         {{"color",
           {{{"time", 0}, {"color", "FF8080FF"}}, {{"time", 0.5}, {"color", "FFFFFFFF"}}}}}}}}};
  a["happy"] = {{"duration", 0.8},
                {"bones",
                 {{"body", {{"translate", {key(0, 0, 0), key(0.4, 0, 0.3), key(0.8, 0, 0)}}}},
                  {"armL", {{"rotate", {angle(0, 0), angle(0.4, 120), angle(0.8, 0)}}}},
                  {"armR", {{"rotate", {angle(0, 0), angle(0.4, -120), angle(0.8, 0)}}}}}}};
  a["upgrade"] = {
      {"duration", 0.9},
      {"bones", {{"root", {{"scale", {key(0, 1, 1), key(0.45, 1.25, 1.25), key(0.9, 1, 1)}}}}}},
      {"slots",
       {{"head",
         {{"color",
           {{{"time", 0}, {"color", "FFFFFFFF"}},
            {{"time", 0.45}, {"color", "FFFF80FF"}},
            {{"time", 0.9}, {"color", "FFFFFFFF"}}}}}}}}};
  // Root is turned and shrunk so that all parts fall together. The last keys differ from the
  // first, so the figure stays down at the end.
  a["die"] = {
      {"duration", 1.0},
      {"bones",
       {{"root",
         {{"rotate", {angle(0, 0), angle(1.0, 90 * dir)}},
          {"scale", {key(0, 1, 1), key(1.0, 0.8, 0.8)}}}}}},
      {"slots",
       {{"body",
         {{"color",
           {{{"time", 0}, {"color", "FFFFFFFF"}}, {{"time", 1.0}, {"color", "FFFFFF00"}}}}}}}}};
  return a;
}

// The slots of a monster or boss, back to front: each holds the attachment of its own name on
// the bone of its own name.
json figureSlots() {
  // The order decides what covers what: the body hides the top of the legs and the left arm, and
  // the head is drawn over everything. Both hero() and boss() must supply a bone and an attachment
  // for each of these names.
  json slots = json::array();
  for (const char* name : {"legL", "legR", "armL", "body", "armR", "head"})
    slots.push_back({{"name", name}, {"bone", name}, {"attachment", name}});
  return slots;
}

}  // namespace

const std::vector<std::string>& FigureBuilder::figureAnimations() {
  static const std::vector<std::string> kNames = {"normal", "idle",  "ready",   "attack", "attack2",
                                                  "beaten", "happy", "upgrade", "die"};
  return kNames;
}

const std::vector<std::string>& FigureBuilder::heroSkins() {
  // The order matters, because hero() turns the position in this list into the decoration level
  // and the tone.
  static const std::vector<std::string> kSkins = {"lvl1", "lvl2", "lvl3", "lvl4", "lvl5"};
  return kSkins;
}

const std::vector<std::string>& FigureBuilder::coverAnimations() {
  static const std::vector<std::string> kNames = {"appear", "normal", "normal2", "disappear"};
  return kNames;
}

// Each skin gets four pictures of its own, so a monster adds 20 to the atlas, with names such as
// "Hero7_lvl3_head". Left and right limbs share one picture. Every skin fills the same slots with
// the same attachment names, so changing the skin swaps the pictures while slots and animations
// stay as they are.
json FigureBuilder::hero(int monsterId, int branch, AtlasBuilder& atlas) {
  const std::string base = "Hero" + std::to_string(monsterId);
  Color col = SpriteArt::branchColor(branch);
  Color line = mix(col, Color::black(), 0.55f);
  json skins = json::object();
  for (size_t s = 0; s < heroSkins().size(); ++s) {
    const std::string& skin = heroSkins()[s];
    // "lvl1" gives decoration 1, which adds nothing to the head, and a mix amount of 0. "lvl5"
    // gives decoration 5 and a mix amount of 0.32.
    int deco = static_cast<int>(s) + 1;
    Color tone = mix(col, Color::white(), 0.08f * static_cast<float>(s));
    std::string p = base + "_" + skin + "_";
    atlas.add(p + "body", ellipsePart(90, 80, tone, line));
    atlas.add(p + "head", headPart(84, tone, line, branch, deco, false));
    atlas.add(p + "arm", ellipsePart(26, 48, mix(tone, Color::black(), 0.15f), line), 0.5f, 0.85f);
    atlas.add(p + "leg", ellipsePart(30, 40, mix(tone, Color::black(), 0.2f), line), 0.5f, 0.9f);
    json slotAttachments = json::object();
    auto attach = [&](const std::string& slot, const std::string& name, double x, double y) {
      // The slot name is used twice: first as the slot, then as the attachment inside it, which is
      // the name figureSlots() selects.
      slotAttachments[slot] = {{slot, part(atlas, p + name, x, y)}};
    };
    attach("legL", "leg", 0, -0.1);
    attach("legR", "leg", 0, -0.1);
    attach("body", "body", 0, 0);
    attach("armL", "arm", 0, -0.15);
    attach("armR", "arm", 0, -0.15);
    attach("head", "head", 0, 0.1);
    skins[skin] = slotAttachments;
  }
  // Parents are listed before their children. Head and arms hang from the body and follow its
  // moves, while the legs hang from the root and stay put when only the body moves. Positions are
  // relative to the parent, so the head rests at 0.05, 1.0 from the root.
  return {{"format", 1},
          {"name", base},
          {"atlas", atlas.name()},
          {"events", declaredEvents()},
          {"bones",
           {bone("root", "", 0, 0), bone("body", "root", 0, 0.45), bone("head", "body", 0.05, 0.55),
            bone("armL", "body", -0.38, 0.1), bone("armR", "body", 0.38, 0.1),
            bone("legL", "root", -0.2, 0.2), bone("legR", "root", 0.2, 0.2)}},
          {"slots", figureSlots()},
          {"skins", skins},
          {"animations", figureAnimationsJson(false)}};
}

json FigureBuilder::boss(int bossId, int branch, AtlasBuilder& atlas) {
  const std::string base = "Boss" + std::to_string(bossId);
  Color col = mix(SpriteArt::branchColor(branch), Color::black(), 0.15f);
  Color line = mix(col, Color::black(), 0.6f);
  std::string p = base + "_";
  // Sizes come from the id, so bosses vary without a table. Id 7 gives a bulk of 146, a body of
  // 186 by 146, a head of 106 and decoration 4. The combination repeats every 12 ids.
  int bulk = 110 + (bossId % 4) * 12;
  atlas.add(p + "body", ellipsePart(bulk + 40, bulk, col, line));
  atlas.add(p + "head", headPart(96 + (bossId % 3) * 10, col, line, branch, 1 + bossId % 4, true));
  atlas.add(p + "arm", ellipsePart(34, 70, mix(col, Color::black(), 0.2f), line), 0.5f, 0.85f);
  atlas.add(p + "leg", ellipsePart(40, 50, mix(col, Color::black(), 0.25f), line), 0.5f, 0.9f);
  json attachments = json::object();
  struct Place {
    const char* slot;
    const char* name;
    double y;
  };
  for (const Place& at :
       {Place{"legL", "leg", -0.15}, Place{"legR", "leg", -0.15}, Place{"armL", "arm", -0.25},
        Place{"body", "body", 0}, Place{"armR", "arm", -0.25}, Place{"head", "head", 0.15}}) {
    attachments[at.slot] = {{at.slot, part(atlas, p + at.name, 0, at.y)}};
  }
  // The single skin is called "default". The head bone is moved to -x, the side a boss faces.
  return {{"format", 1},
          {"name", base},
          {"atlas", atlas.name()},
          {"events", declaredEvents()},
          {"bones",
           {bone("root", "", 0, 0), bone("body", "root", 0, 0.6), bone("head", "body", -0.2, 0.7),
            bone("armL", "body", -0.6, 0.1), bone("armR", "body", 0.6, 0.1),
            bone("legL", "root", -0.3, 0.25), bone("legR", "root", 0.3, 0.25)}},
          {"slots", figureSlots()},
          {"skins", {{"default", attachments}}},
          {"animations", figureAnimationsJson(true)}};
}

// The two kinds use different name prefixes, so both can go into one atlas. Here the attachment
// names are the full region names, and the animations switch frames by naming them.
json FigureBuilder::cover(bool ice, AtlasBuilder& atlas) {
  const std::string base = ice ? "SpineIce" : "SpineMud";
  for (int f = 0; f < 4; ++f)
    atlas.add(base + "_" + std::to_string(f), SpriteArt::cover(ice, f));
  auto frame = [&](int f) { return base + "_" + std::to_string(f); };
  json anims = json::object();
  anims["appear"] = {{"duration", 0.4},
                     {"bones", {{"cover", {{"scale", {key(0, 0.2, 0.2), key(0.4, 1, 1)}}}}}},
                     {"slots",
                      {{"cover",
                        {{"attachment",
                          {{{"time", 0}, {"name", frame(0)}},
                           {{"time", 0.2}, {"name", frame(2)}},
                           {{"time", 0.4}, {"name", frame(3)}}}}}}}}};
  anims["normal"] = {{"duration", 1.0},
                     {"slots", {{"cover", {{"attachment", {{{"time", 0}, {"name", frame(3)}}}}}}}}};
  anims["normal2"] = {
      {"duration", 1.0},
      {"bones", {{"cover", {{"scale", {key(0, 1, 1), key(0.5, 1.05, 0.97), key(1, 1, 1)}}}}}},
      {"slots", {{"cover", {{"attachment", {{{"time", 0}, {"name", frame(3)}}}}}}}}};
  // No frame is keyed here, so the slot relies on its starting attachment, frame 3, while it grows
  // and fades out.
  anims["disappear"] = {
      {"duration", 0.4},
      {"bones", {{"cover", {{"scale", {key(0, 1, 1), key(0.4, 1.3, 1.3)}}}}}},
      {"slots",
       {{"cover",
         {{"color",
           {{{"time", 0}, {"color", "FFFFFFFF"}}, {{"time", 0.4}, {"color", "FFFFFF00"}}}}}}}}};
  json attachments = json::object();
  for (int f = 0; f < 4; ++f)
    attachments[frame(f)] = part(atlas, frame(f));
  // A skin is nested three deep: skin name, slot name, attachment name. The one slot holds all
  // four frames as alternatives and shows one at a time.
  return {{"format", 1},
          {"name", base},
          {"atlas", atlas.name()},
          {"bones", {bone("root", "", 0, 0), bone("cover", "root", 0, 0)}},
          {"slots", {{{"name", "cover"}, {"bone", "cover"}, {"attachment", frame(3)}}}},
          {"skins", {{"default", {{"cover", attachments}}}}},
          {"animations", anims}};
}

json FigureBuilder::endGameTitle(AtlasBuilder& atlas) {
  const std::string base = "EndGameTitle";
  atlas.add(base + "_victory", InterfaceArt::ribbon(640, 150, hexColor(0xF9A825), "VICTORY"));
  atlas.add(base + "_defeat", InterfaceArt::ribbon(640, 150, hexColor(0x546E7A), "DEFEAT"));
  atlas.add(base + "_star", SpriteArt::burst(96, hexColor(0xFFEB3B), 8));
  json anims = json::object();
  // All three slots are keyed at time 0, so each animation sets the whole picture whatever was
  // shown before. Without the null keys, stars from a victory could remain on a defeat. The
  // argument must be an attachment name of the title slot.
  auto showTitle = [&](const std::string& which) {
    // Stars only on a victory (null shows nothing).
    json star = which == "victory" ? json("star") : json(nullptr);
    return json{{"title", {{"attachment", {{{"time", 0}, {"name", which}}}}}},
                {"starL", {{"attachment", {{{"time", 0}, {"name", star}}}}}},
                {"starR", {{"attachment", {{{"time", 0}, {"name", star}}}}}}};
  };
  // The repeated zero scale keeps each star hidden until its turn, 0.4 for the left and 0.5 for
  // the right. Without the second zero key it would start growing at once.
  anims["victory"] = {
      {"duration", 1.0},
      {"bones",
       {{"title",
         {{"scale",
           {key(0, 0.2, 0.2), key(0.25, 1.2, 1.2), key(0.4, 0.95, 0.95), key(0.55, 1, 1)}}}},
        {"starL",
         {{"rotate", {angle(0, 0), angle(1.0, 180)}},
          {"scale", {key(0, 0, 0), key(0.4, 0, 0), key(0.6, 1.2, 1.2), key(1.0, 1, 1)}}}},
        {"starR",
         {{"rotate", {angle(0, 0), angle(1.0, -180)}},
          {"scale", {key(0, 0, 0), key(0.5, 0, 0), key(0.7, 1.2, 1.2), key(1.0, 1, 1)}}}}}},
      {"slots", showTitle("victory")}};
  // The title drops from 1.5 units up, overshoots slightly and settles at 0.5. The second zero
  // angle delays the tilt until the landing at 0.35, and the title ends still tilted at -3.
  anims["defeat"] = {
      {"duration", 1.0},
      {"bones",
       {{"title",
         {{"translate", {key(0, 0, 1.5), key(0.35, 0, -0.1), key(0.5, 0, 0)}},
          {"rotate", {angle(0, 0), angle(0.35, 0), angle(0.6, -4), angle(1.0, -3)}}}}}},
      {"slots", showTitle("defeat")}};
  json skin = {
      {"title",
       {{"victory", part(atlas, base + "_victory")}, {"defeat", part(atlas, base + "_defeat")}}},
      {"starL", {{"star", part(atlas, base + "_star")}}},
      {"starR", {{"star", part(atlas, base + "_star")}}}};
  // The star slots come first so the title is drawn over them, and they have no starting
  // attachment, so they stay empty until an animation fills them.
  return {{"format", 1},
          {"name", base},
          {"atlas", atlas.name()},
          {"bones",
           {bone("root", "", 0, 0), bone("title", "root", 0, 0), bone("starL", "root", -3.0, 0.5),
            bone("starR", "root", 3.0, 0.5)}},
          {"slots",
           {{{"name", "starL"}, {"bone", "starL"}},
            {{"name", "starR"}, {"bone", "starR"}},
            {{"name", "title"}, {"bone", "title"}, {"attachment", "victory"}}}},
          {"skins", {{"default", skin}}},
          {"animations", anims}};
}

}  // namespace qv::content
